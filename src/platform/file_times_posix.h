// Linux only: when the times of a settings file alone tell whether it has changed since it
// was read, so that the kept parse of it may be used without reading the bytes again.
#pragma once

#include <time.h>

namespace platform {

// True for the file systems whose times come from another machine's clock or from a
// server in user space, which may lag behind ours or keep whole seconds only: NFS,
// CIFS/SMB, FUSE (sshfs, virtiofs and the others) and 9p. `type` is statfs's f_type.
bool times_come_from_elsewhere(long type);

// True when a file whose times are `modified` and `changed` had not changed for a settling
// time at `now` (two seconds: FAT keeps two-second steps, others whole seconds or clock
// ticks). A time ahead of now (a clock set back, another machine's clock) never settles.
bool settled(const timespec& modified, const timespec& changed, const timespec& now);

}  // namespace platform
