"""A user of this machine as systemd's user units see one: commands run as another user
(nobody) with a home, XDG_CONFIG_HOME and XDG_RUNTIME_DIR of their own, on a system that
was, or was not, booted with systemd.

Whether the system was booted with systemd is the test of /run/systemd/system that every
systemd tool (and morvalen-autostart) makes; each command runs in a mount namespace of its
own with a fresh /run where that folder is made or left out, so nothing on this machine
changes. No user manager runs: systemctl --user enable, disable and is-enabled work on the
unit files alone, as they do before a user's first sign-in."""

import os
import shlex
import shutil
import subprocess
import tempfile

NOBODY = 65534
AS_NOBODY = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]
NAMESPACE = ('mount -t tmpfs -o mode=755 tmpfs /run && { [ "$1" = no ] || mkdir -p /run/systemd/system; }'
             ' && shift && exec "$@"')


def available():
    """Why the namespaced runs cannot be made here, or None. In CI they must run."""
    why = None
    if os.geteuid() != 0:
        why = "needs root for a mount namespace and a second user"
    for tool in ("unshare", "setpriv", "systemctl", "systemd-analyze"):
        if not why and not shutil.which(tool):
            why = f"{tool} is not installed"
    if why and os.environ.get("CI") == "true":
        raise AssertionError(f"the tests of the systemd user units cannot run in CI: {why}")
    return why


class UserHome:
    """A home of nobody's own, with its settings and runtime folders."""

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="morvalen-user-")
        self.config = os.path.join(self.home, "config")
        self.runtime = os.path.join(self.home, "runtime")
        for d in (self.config, self.runtime):
            os.mkdir(d)
        for d in (self.home, self.config, self.runtime):
            os.chmod(d, 0o700)
            os.chown(d, NOBODY, NOBODY)
        self.units = os.path.join(self.config, "systemd", "user")
        self.entry = os.path.join(self.config, "autostart", "morvalen.desktop")

    def remove(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def env(self, **more):
        env = {"PATH": "/usr/bin:/bin", "HOME": self.home, "XDG_CONFIG_HOME": self.config,
               "XDG_RUNTIME_DIR": self.runtime, "LC_ALL": "C.UTF-8"}
        env.update(more)
        return env

    def run(self, *cmd, systemd=True, env=None, **kw):
        """cmd as nobody, on a system booted with systemd or not."""
        full = ["unshare", "-m", "--propagation", "private", "sh", "-c", NAMESPACE, "sh",
                "yes" if systemd else "no", *AS_NOBODY, *cmd]
        return subprocess.run(full, env=env or self.env(), cwd=self.home, capture_output=True,
                              text=True, timeout=60, **kw)

    def verify(self, *units):
        """systemd-analyze's verdict on unit files: (exit code, everything it said)."""
        result = self.run("systemd-analyze", "--user", "verify", "--man=no", *units)
        return result.returncode, result.stdout + result.stderr


def unit_value(path, key):
    """The last value of key in a unit file."""
    value = None
    with open(path) as f:
        for line in f:
            if line.startswith(key + "="):
                value = line[len(key) + 1:].rstrip("\n")
    return value


def exec_start(path):
    """The command line of a service's ExecStart, split as systemd splits the simple forms
    morvalen-autostart writes (double quotes, %% for %)."""
    return [word.replace("%%", "%") for word in shlex.split(unit_value(path, "ExecStart"))]
