#!/usr/bin/env python3
"""What a screen reader speaks while a user types into the real program.

Starts Orca, the screen reader of the GNOME desktop, on an X server and a D-Bus session of the
test's own, with a speech server whose voice writes each utterance down instead of saying it.
Types a number that is found, one digit a second, then one that is not, a text with no number
and a credit word, each over the last, and checks that Orca speaks each answer once the typing
stops, while the focus stays in the edit, and that a slow hand hears no invalid-number message
before its number is whole.

Usage: ScreenReaderTest.py PROGRAM. Exits 0 on success, 1 on a failed check, 77 when the
machine lacks what the test needs.
"""

import os
import signal
import subprocess
import sys
import time

from AccessibilityTest import SKIP, Failure, missing_tool, run_on_own_bus, wait_for

# Orca's first start on a loaded machine has taken over 30 s.
TIMEOUT = 90.0
SPEECH_MODULE = "/usr/lib/speech-dispatcher-modules/sd_generic"
INVALID = "notification Указан некорректный номер телефона"
# What the user types, each over the last, milliseconds between keys, and what the screen reader
# then says.
ANSWERS = [
    ("9160000000", 1000, 'notification +7 916 000 0000, ОАО "Мобильные Телесистемы", Москва'),
    ("9001234567", 40,
     "notification +7 900 123 4567, Неизвестный оператор (или некорректный номер телефона)"),
    ("123", 40, INVALID),
    ("author", 40, "notification (с) Кедров, Игорь Валентинович, kedrov@kedr.example"),
]


def outer(program):
    if missing_tool(("Xvfb", "xdotool", "dbus-run-session", "orca", "speech-dispatcher")):
        return SKIP
    if not os.path.exists(SPEECH_MODULE):
        print("SKIP: speech-dispatcher's generic module is not installed")
        return SKIP

    def prepare(scratch, display):
        # A speech server of the test's own whose voice appends each text to a file, playing
        # sound into nothing.
        modules = os.path.join(scratch, "speech-dispatcher", "modules")
        os.makedirs(modules)
        with open(os.path.join(scratch, "speech-dispatcher", "speechd.conf"), "w") as conf:
            conf.write('AddModule "capture" "sd_generic" "capture.conf"\n'
                       'DefaultModule capture\nAudioOutputMethod "alsa"\n')
        with open(os.path.join(modules, "capture.conf"), "w") as conf:
            conf.write('GenericExecuteSynth "printf \'%%s\\\\n\' \'$DATA\' >> %s/spoken"\n'
                       'GenericLanguage "en" "en" "utf-8"\nAddVoice "en" "MALE1" "capture"\n'
                       'DefaultVoice "capture"\n' % scratch)
        with open(os.path.join(scratch, ".asoundrc"), "w") as conf:
            conf.write("pcm.!default { type null }\n")
        runtime = os.path.join(scratch, "runtime")
        os.mkdir(runtime, 0o700)
        env = {name: value for name, value in os.environ.items()
               if name not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY",
                               "LANGUAGE", "LC_ALL", "LC_MESSAGES")}
        env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   HOME=scratch, XDG_CONFIG_HOME=scratch, XDG_RUNTIME_DIR=runtime,
                   XDG_DATA_HOME=os.path.join(scratch, "data"), LANG="C.UTF-8",
                   SOTOSKOP_READER_SCRATCH=scratch)
        return env

    return run_on_own_bus(__file__, program, "sotoskop-reader-", prepare, TIMEOUT * 5,
                          quiet=True)


def stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def inner(program):
    scratch = os.environ["SOTOSKOP_READER_SCRATCH"]
    spoken_path = os.path.join(scratch, "spoken")

    def spoken():
        try:
            with open(spoken_path) as spoken_file:
                return [line.rstrip("\n") for line in spoken_file]
        except FileNotFoundError:
            return []

    def said(line):
        # Orca ends some utterances with a full stop of its own.
        return lambda: any(text.rstrip(".") == line for text in spoken())

    started = []
    try:
        started.append(subprocess.Popen(["speech-dispatcher", "--run-single", "--timeout", "0"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        started.append(subprocess.Popen(["orca", "--user-prefs", os.path.join(scratch, "orca")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for("the screen reader", said("Screen reader on"), TIMEOUT)
        app = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started.append(app)
        # The edit has the focus from the start, and the reader says so.
        wait_for("the reader at the number edit", said("Номер мобильного телефона text"), TIMEOUT)
        for text, delay, answer in ANSWERS:
            subprocess.run(["xdotool", "key", "ctrl+a"], timeout=10, check=True)
            subprocess.run(["xdotool", "type", "--delay", str(delay), text], timeout=60,
                           check=True)
            wait_for("the reader to say %r" % answer, said(answer), TIMEOUT)
            if delay >= 1000 and any(line.rstrip(".") == INVALID for line in spoken()):
                raise Failure("typing %r, one key in %d ms, was called invalid" % (text, delay))
        # Each answer once, however many keys brought it.
        time.sleep(1)
        twice = [answer for _, _, answer in ANSWERS
                 if sum(1 for line in spoken() if line.rstrip(".") == answer) != 1]
        if twice:
            raise Failure("said more than once: %r" % twice)
    except Failure as failure:
        print("FAIL:", failure)
        print("The reader said:\n" + "\n".join(spoken()))
        return 1
    finally:
        for process in reversed(started):
            stop(process)
    print("PASS")
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--inner":
        sys.exit(inner(sys.argv[2]))
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(outer(os.path.abspath(sys.argv[1])))
