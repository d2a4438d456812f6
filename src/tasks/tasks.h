// morvalen-tasks: the view of the chores. Shows the tasks of the settings file Morvalen
// reads, when each is due and what is wrong with the file, in a window or as text; starts
// the run on request; never writes the settings file.
#pragma once

namespace tasks {

// The whole program: options, then the window or the text. Returns the exit status.
int Main();

}  // namespace tasks
