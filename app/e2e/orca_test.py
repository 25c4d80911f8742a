#!/usr/bin/python3
"""The program as a blind user meets it, through a real screen reader: Orca, speaking through
speech-dispatcher and espeak-ng (to ALSA's null device), with mouse review on, under openbox.
Keys and the pointer come from xdotool; what Orca says is read from the SPEECH OUTPUT lines of
its debug log. Each step checks the program's own texts in what is spoken, not Orca's words
around them, and prints what each step cost: the characters spoken, and the seconds espeak-ng
takes to say them.

Orca starts first and the program after it, without QT_LINUX_ACCESSIBILITY_ALWAYS_ON: Qt looks
for a screen reader only as it starts. Orca runs once for each user: while another Orca of this
user runs (the user's own screen reader, or another run of this test), the test is skipped
rather than stop it.

Run on an X server of its own and a private session bus, with Debian's Python:
    scripts/private-x-server.sh 1280x1024 dbus-run-session -- /usr/bin/python3 orca_test.py FIELDMAP
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import wave

SkipStatus = 77
StartSeconds = 60  # for Orca, then the program, to come up
StepSeconds = 20  # for what a step must make Orca say
QuietSeconds = 1.0  # with nothing more said, a step is over
failures = []
costs = []

SpeechDispatcherConfig = """\
AudioOutputMethod "alsa"
AudioALSADevice "null"
DefaultModule espeak-ng
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
"""


# Loaded by Orca from its settings folder at start: Orca writes its debug log in blocks, and the
# test reads each line as soon as it is said.
OrcaCustomizations = """\
import orca.debug
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
"""


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


class Speech:
    """What Orca has said, as read from its debug log."""

    Line = re.compile(r"^\S+ - SPEECH OUTPUT: '(.*)'\s*(\{.*\})?\s*$")

    def __init__(self, log):
        self.log = log
        self.said = []

    def read(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return self.said
        self.said = [m.group(1) for m in map(self.Line.match, lines) if m]
        return self.said

    def during(self, action, expected, seconds=StepSeconds):
        """Runs action, then returns what is said until every expected text has been said and
        nothing more for a while, or until the time is up."""
        start = len(self.read())
        action()
        deadline = time.monotonic() + seconds
        count, quiet_since = start, time.monotonic()
        while time.monotonic() < deadline:
            said = self.read()[start:]
            if len(said) + start != count:
                count, quiet_since = len(said) + start, time.monotonic()
            heard = " ".join(said)
            if all(text in heard for text in expected) \
                    and time.monotonic() - quiet_since >= QuietSeconds:
                break
            time.sleep(0.1)
        return self.read()[start:]


def step(speech, name, action, expected, unwanted=()):
    """One user action: checks that each expected text is said (once) and no unwanted one."""
    said = speech.during(action, expected)
    heard = " | ".join(said)
    for text in expected:
        check(heard.count(text) == 1, f"{name}: says {text!r} once ({heard!r})")
    for text in unwanted:
        check(text not in heard, f"{name}: does not say {text!r}")
    costs.append((name, said))
    return heard


def seconds_spoken(text):
    """How long espeak-ng, at its own rate, takes to say the text."""
    if not text.strip():
        return 0.0
    with tempfile.NamedTemporaryFile(suffix=".wav") as sound:
        subprocess.run(["espeak-ng", "-w", sound.name, text], check=True)
        with wave.open(sound.name) as w:
            return w.getnframes() / w.getframerate()


def main():
    program = sys.argv[1]
    display = os.environ.get("FIELDMAP_PRIVATE_X")
    if not display:
        sys.exit("run under scripts/private-x-server.sh, not on a real display")
    scratch = tempfile.mkdtemp()
    env = dict(os.environ, DISPLAY=display, HOME=scratch,
               XDG_CONFIG_HOME=os.path.join(scratch, "config"),
               XDG_DATA_HOME=os.path.join(scratch, "data"),
               XDG_CACHE_HOME=os.path.join(scratch, "cache"))
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    os.makedirs(os.path.join(env["XDG_CONFIG_HOME"], "speech-dispatcher"))
    with open(os.path.join(env["XDG_CONFIG_HOME"], "speech-dispatcher", "speechd.conf"), "w") as f:
        f.write(SpeechDispatcherConfig)
    orca_settings = os.path.join(scratch, "orca")
    os.makedirs(orca_settings)
    with open(os.path.join(orca_settings, "orca-customizations.py"), "w") as f:
        f.write(OrcaCustomizations)
    log = os.path.join(scratch, "orca.log")
    quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    if subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], **quiet).returncode == 0:
        print("skipped: another Orca of this user is running")
        return SkipStatus

    processes = []

    def start(*command, **options):
        processes.append(subprocess.Popen(command, env=env, **options))
        return processes[-1]

    try:
        start("/usr/libexec/at-spi-bus-launcher", "--launch-immediately", **quiet)
        start("openbox", "--sm-disable", **quiet)
        # Started here rather than by Orca, so that it ends with the test; it waits for
        # clients for as long as it runs (-t 0).
        start("speech-dispatcher", "--run-single", "--timeout", "0", **quiet)
        with open(os.path.join(scratch, "orca.out"), "w") as orca_output:
            orca = start("orca", "--enable", "mouse-review", "--user-prefs", orca_settings,
                         "--debug-file", log, stdout=orca_output, stderr=subprocess.STDOUT)
        speech = Speech(log)
        started = speech.during(lambda: None, ["Screen reader on"], StartSeconds)
        if not any("Screen reader on" in s for s in started):
            check(False, f"Orca starts (it said {started}; its exit status {orca.poll()})")
        else:
            run(speech, lambda: start(program, **quiet), display)
    finally:
        for process in reversed(processes):
            process.send_signal(signal.SIGTERM)
        for process in reversed(processes):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if failures:
            for name in ("orca.out", "orca.log"):
                if os.path.exists(os.path.join(scratch, name)):
                    with open(os.path.join(scratch, name), errors="replace") as f:
                        print(f"--- the end of {name}:\n" + "".join(f.readlines()[-40:]))
        shutil.rmtree(scratch, ignore_errors=True)

    print("\nSpeech per step (characters; seconds as espeak-ng says it at its own rate; what):")
    for name, said in costs:
        seconds = sum(seconds_spoken(s) for s in said)
        print(f"  {name:<24} {sum(map(len, said)):4} {seconds:5.1f}  {' | '.join(said)}")
    print(f"{len(failures)} failed")
    return 1 if failures else 0


def run(speech, start_program, display):
    xenv = {"DISPLAY": display}

    def xdotool(*arguments):
        return subprocess.run(["xdotool", *arguments], env=xenv, check=True,
                              capture_output=True, text=True).stdout

    def key(name):
        return lambda: xdotool("key", name)

    window = []

    def pointer_to(x, y, click=False):
        return lambda: xdotool("mousemove", "--window", window[0], str(x), str(y),
                               *(["click", "1"] if click else []))

    start = "No map drawn yet, 482 by 378 pixels, origin top left; source 1 at 100, 100; " \
        "2 at 270, 200; 3 at 100, 300; no slot chosen"

    def started():
        start_program()
        window.extend(xdotool("search", "--sync", "--onlyvisible", "--name", "^Form1$").split()[:1])

    # The window comes up with Button1 focused; the frame, where things stand and the button are
    # said.
    step(speech, "start", started, ["Form1", start, "Button1, grey map",
                                    "The stronger the field, the darker"])
    step(speech, "press, no slot", pointer_to(300, 200, click=True),
         ["No slot chosen; choose 1 to 5"], unwanted=["moved to"])
    # A Tab says the button and what its map shows, each once.
    heard = step(speech, "Tab", key("Tab"), ["Button2, threshold map", "Red above level 192"])
    check(heard.lower().count("threshold map") == 1,
          f"Tab: the button's name and description do not repeat each other ({heard!r})")
    step(speech, "Return on Button2", key("Return"), ["Threshold map drawn"])
    step(speech, "Shift+Tab", key("shift+Tab"), ["Button1, grey map"])
    step(speech, "Space on Button1", key("space"), ["Grey map drawn"])
    step(speech, "digit 7", key("7"), ["Slot 7 chosen, which moves nothing"])
    step(speech, "press, slot 7", pointer_to(310, 210, click=True),
         ["Slot 7 moves nothing; choose 1 to 5"], unwanted=["moved to"])
    step(speech, "digit 2", key("2"), ["Slot 2 chosen"])
    step(speech, "press, slot 2", pointer_to(300, 200, click=True),
         ["Source 2 moved to 300, 200. Grey map drawn"])
    # Mouse review: the pointer resting on Button1 finds the button, not the map beneath it.
    step(speech, "pointer on Button1", pointer_to(85, 28), ["Button1, grey map"],
         unwanted=["Field map"])
    step(speech, "pointer between buttons", pointer_to(133, 28), ["Field map"])
    # Where-am-I (keypad Enter) on the focused button says where things stand.
    step(speech, "where-am-I", key("KP_Enter"),
         ["Grey map drawn, 482 by 378 pixels, origin top left; source 1 at 100, 100; "
          "2 at 300, 200; 3 at 100, 300; slot 2 chosen", "Button1, grey map"])
    # Orca's title key reads the caption.
    said = speech.during(key("Insert+KP_Enter"), ["2"])
    check("2" in said, f"the title is read: '2' ({said})")


if __name__ == "__main__":
    sys.exit(main())
