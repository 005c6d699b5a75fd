#!/usr/bin/env python3
"""What a screen reader gets from the real program.

Starts the program on an X server and a D-Bus session of its own with the accessibility bus,
types as a user would, and reads the window through AT-SPI: the tree as the window shows it,
roles, names, the operator's text and logo, the captions' relations and the links' press
action, which must open the link as a click does, and the keyboard's way through the links and
buttons, which Enter follows. Links go to a stand-in for the desktop's opener that writes them
down. It listens on the bus as a screen reader does for what the program announces: a
notification that shows once the answer has settled, which readers speak without the focus
leaving the edit. The checks run inside the client's event loop, as a reader's do, so the
client keeps the names it has read and knows a new one only when the program says it changed.

Usage: AccessibilityTest.py PROGRAM. Exits 0 on success, 1 on a failed check, 77 when the
machine lacks what the test needs.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
TIMEOUT = 60.0
NUMBER = "9160000000"
OPERATOR = 'ОАО "Мобильные Телесистемы"'
SITE = "http://www.kedr.example/"


class Failure(Exception):
    pass


def pump_events():
    """Delivers the bus events that have arrived to the listeners, where there are any."""
    if "gi.repository.GLib" not in sys.modules:
        return
    context = sys.modules["gi.repository.GLib"].MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, probe, timeout):
    deadline = time.monotonic() + timeout
    while True:
        pump_events()
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.1)


def start_x_server():
    """An Xvfb on a display it picks itself, so that parallel runs never meet. It must not reset
    when its last client leaves: the accessibility bus connects and leaves again at start, and
    a program connecting during that reset is refused."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    os.set_blocking(read_end, False)
    while not number.endswith(b"\n"):
        if server.poll() is not None or time.monotonic() > deadline:
            server.kill()
            raise Failure("Xvfb did not start")
        try:
            number += os.read(read_end, 16)
        except BlockingIOError:
            time.sleep(0.05)
    os.close(read_end)
    return server, ":" + number.decode().strip()


def run_on_own_bus(script, program, prefix, prepare, timeout, quiet=False):
    """Runs SCRIPT --inner PROGRAM on an X server and a D-Bus session of their own, with a
    scratch folder that prepare(scratch, display) fills before it gives the environment."""
    try:
        server, display = start_x_server()
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    scratch = tempfile.mkdtemp(prefix=prefix)
    try:
        inner = subprocess.run(
            ["dbus-run-session", "--", sys.executable, os.path.abspath(script), "--inner",
             program], env=prepare(scratch, display), timeout=timeout,
            stderr=subprocess.DEVNULL if quiet else None)
        return inner.returncode
    except subprocess.TimeoutExpired:
        print("FAIL: the test did not finish in time")
        return 1
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(scratch, ignore_errors=True)


def missing_tool(tools):
    """The first of the tools that is not installed, said as a skip, or None."""
    for tool in tools:
        if shutil.which(tool) is None:
            print("SKIP: %s is not installed" % tool)
            return tool
    return None


def outer(program):
    if missing_tool(("Xvfb", "xdotool", "dbus-run-session")):
        return SKIP

    def prepare(scratch, display):
        opener = os.path.join(scratch, "xdg-open")
        with open(opener, "w") as script:
            script.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s/opened"\n' % scratch)
        os.chmod(opener, 0o755)
        env = dict(os.environ)
        # The toolkit opens links with xdg-open when it knows no desktop; this one is ours.
        for name in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                     "GNOME_DESKTOP_SESSION_ID", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                     "AT_SPI_BUS_ADDRESS"):
            env.pop(name, None)
        env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   PATH=scratch + os.pathsep + env.get("PATH", ""), SOTOSKOP_A11Y_SCRATCH=scratch)
        return env

    return run_on_own_bus(__file__, program, "sotoskop-a11y-", prepare, TIMEOUT * 2)


def describe(node):
    try:
        action = node.queryAction()
        actions = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        actions = []
    relations = {}
    for relation in node.getRelationSet():
        targets = [relation.getTarget(i).name for i in range(relation.getNTargets())]
        relations[relation.getRelationType()] = targets
    return {"role": node.getRoleName(), "name": node.name, "actions": actions,
            "relations": relations, "node": node}


def tree(node):
    found = [describe(node)]
    for child in node:
        if child is not None:
            found.extend(tree(child))
    return found


def inner(program):
    try:
        import pyatspi
    except ImportError:
        print("SKIP: python3-pyatspi is not installed")
        return SKIP
    scratch = os.environ["SOTOSKOP_A11Y_SCRATCH"]
    log_path = os.path.join(scratch, "program.log")
    with open(log_path, "w") as log:
        app = subprocess.Popen([program], stdout=log, stderr=subprocess.STDOUT)
    outcome = []

    def run_checks():
        try:
            check(pyatspi, app, scratch)
        except BaseException as error:  # reported once the loop has ended
            outcome.append(error)
        finally:
            pyatspi.Registry.stop()
        return False

    # Inside the loop a reader runs, where the client keeps the names and states it has read
    # and updates them only from the program's events.
    from gi.repository import GLib
    GLib.idle_add(run_checks)
    try:
        # Without the idle source that would let other Python threads run: there are none, and
        # it would never let the event pump find the loop idle.
        pyatspi.Registry.start(gil=False)
        if outcome:
            raise outcome[0]
    except Failure as failure:
        print("FAIL:", failure)
        with open(log_path) as log:
            print("The program's output:\n" + log.read())
        return 1
    finally:
        app.send_signal(signal.SIGTERM)
        try:
            app.wait(timeout=10)
        except subprocess.TimeoutExpired:
            app.kill()
            app.wait()
    print("PASS")
    return 0


def check(pyatspi, app, scratch):
    def application():
        if app.poll() is not None:
            raise Failure("the program ended with %s" % app.returncode)
        for candidate in pyatspi.Registry.getDesktop(0):
            if candidate is not None and candidate.get_process_id() == app.pid:
                return candidate
        return None

    # What a reader would speak without the focus moving: notifications that show.
    announced = []

    def on_showing(event):
        try:
            if (event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION
                    and event.host_application.get_process_id() == app.pid):
                announced.append(event.source.name)
        except Exception:  # a source that went away meanwhile
            pass

    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")

    # Names the program says have changed, and the focus as it moves.
    renamed = []
    focused_names = []

    def on_renamed(event):
        try:
            if event.host_application.get_process_id() == app.pid:
                renamed.append((event.source.getRoleName(), event.source.name))
        except Exception:
            pass

    def on_focused(event):
        try:
            if event.detail1 and event.host_application.get_process_id() == app.pid:
                focused_names.append(event.source.name)
        except Exception:
            pass

    pyatspi.Registry.registerEventListener(on_renamed, "object:property-change:accessible-name")
    pyatspi.Registry.registerEventListener(on_focused, "object:state-changed:focused")

    root = wait_for("the program on the accessibility bus", application, TIMEOUT)

    def edit_shown():
        # While the program builds its window the client reads it afresh, as a reader does
        # when a program appears; from then on it keeps what it has read.
        root.clear_cache()
        return any(n["role"] == "text" and n["name"] == "Номер мобильного телефона"
                   for n in tree(root))

    wait_for("the number edit", edit_shown, TIMEOUT)

    # The tree reads like the window: a frame named as the program, a panel in it, no frames
    # for the lines drawn round groups of controls, and an empty value named by nothing.
    frames = [child for child in root if child is not None]
    if [(f.getRoleName(), f.name) for f in frames] != [("frame", "Сотоскоп")]:
        raise Failure("the program's windows are %r" % [(f.getRoleName(), f.name) for f in frames])
    nodes = tree(root)
    roles = [n["role"] for n in nodes]
    if roles.count("frame") != 1 or roles.count("panel") != 1 or "filler" in roles:
        raise Failure("roles in the tree: %r" % sorted(roles))
    # The phone picture only decorates; the banner is its link alone.
    for role, name, count in (("text", "Код страны +7", 1), ("label", "Номер телефона:", 1),
                              ("image", "", 1), ("image", "Мобильный телефон", 0),
                              ("image", "Рекламный баннер", 0)):
        found = sum(1 for n in nodes if n["role"] == role and n["name"] == name)
        if found != count:
            raise Failure("%d %s named %r at start, expected %d" % (found, role, name, count))
    focused = [n for n in nodes if n["node"].getState().contains(pyatspi.STATE_FOCUSED)]
    if [n["name"] for n in focused] != ["Номер мобильного телефона"]:
        raise Failure("focused at start: %r" % [n["name"] for n in focused])

    window = wait_for("the window on the X server", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--pid", str(app.pid)],
        capture_output=True, text=True).stdout.split(), TIMEOUT)[-1]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], timeout=10, check=True)

    def type_text(text, expected, settle=0.0):
        """Types over whatever the edit holds, and waits for the one announcement that the
        typing brings, however fast it was, and none sooner than settle seconds."""
        del announced[:]
        subprocess.run(["xdotool", "key", "ctrl+a"], timeout=10, check=True)
        subprocess.run(["xdotool", "type", "--delay", "30", text], timeout=20, check=True)
        typed = time.monotonic()
        wait_for("an announcement after typing %r" % text, lambda: announced, TIMEOUT)
        if time.monotonic() - typed < settle:
            raise Failure("typing %r was answered after %.1f s" % (text, time.monotonic() - typed))
        # Long enough for a second one to arrive, were there one per keystroke.
        time.sleep(1.5)
        pump_events()
        if announced != [expected]:
            raise Failure("typing %r announced %r, expected %r" % (text, announced, expected))

    type_text(NUMBER, "+7 916 000 0000, %s, Москва" % OPERATOR)

    def shown():
        nodes = tree(root)
        return nodes if any(n["name"] == "+7 916 000 0000" for n in nodes) else None

    nodes = wait_for("the number in groups", shown, TIMEOUT)

    def only(role, name, nodes=nodes):
        matches = [n for n in nodes if n["role"] == role and n["name"] == name]
        if len(matches) != 1:
            seen = sorted({(n["role"], n["name"]) for n in nodes})
            raise Failure("expected one %s %r, found %d in %s" % (role, name, len(matches), seen))
        return matches[0]

    # The operator's text, and its logo as an image named by it.
    only("label", OPERATOR)
    only("image", OPERATOR)

    # Each caption labels its value, both ways round.
    for caption, value in (("Номер телефона:", "+7 916 000 0000"), ("Оператор:", OPERATOR),
                           ("Дата регистрации:", "03.06.2002"), ("Регион:", "Москва")):
        label_for = only("label", caption)["relations"].get(pyatspi.RELATION_LABEL_FOR)
        labelled_by = only("label", value)["relations"].get(pyatspi.RELATION_LABELLED_BY)
        if label_for != [value] or labelled_by != [caption]:
            raise Failure("%r labels %r, %r is labelled by %r" %
                          (caption, label_for, value, labelled_by))

    # The links and the banner are links that can be pressed; the banner says what it shows and
    # where it leads.
    banners = [n["name"] for n in nodes if n["role"] == "link" and n["name"].startswith("Баннер")]
    if len(banners) != 1 or not banners[0].startswith("Баннер: ") or \
            not banners[0].endswith(" — открыть сайт"):
        raise Failure("banner links: %r" % banners)
    banner = banners[0]
    links = {}
    order = ["Номер мобильного телефона", "Официальный сайт Оператора",
             "Отправить SMS с официального сайта Оператора",
             "Новая версия программы на сайте www.kedr.example", banner, "Свернуть", "Закрыть"]
    for name in order[1:5]:
        link = only("link", name)
        if [a.lower() for a in link["actions"]] != ["press"]:
            raise Failure("%r offers %r" % (name, link["actions"]))
        links[name] = link

    # Each can take the keyboard, and the tree lists them in the order Tab visits them.
    focusable = [n["name"] for n in nodes
                 if n["node"].getState().contains(pyatspi.STATE_FOCUSABLE)
                 and n["node"].getState().contains(pyatspi.STATE_SHOWING)
                 and n["role"] in ("text", "link", "push button")]
    if focusable != order:
        raise Failure("focusable in the tree: %r, expected %r" % (focusable, order))
    del focused_names[:]
    for _ in order:
        subprocess.run(["xdotool", "key", "Tab"], timeout=10, check=True)
        count = len(focused_names)
        wait_for("the focus to move", lambda: len(focused_names) > count, TIMEOUT)
    subprocess.run(["xdotool", "key", "shift+Tab"], timeout=10, check=True)
    wait_for("the focus to move back", lambda: len(focused_names) > len(order), TIMEOUT)
    if focused_names != order[1:] + order[:1] + order[-1:]:
        raise Failure("Tab and Shift+Tab went %r" % focused_names)
    subprocess.run(["xdotool", "key", "Escape"], timeout=10, check=True)
    wait_for("Escape to bring the focus back", lambda: focused_names[-1] == order[0], TIMEOUT)

    # The command button is never on screen, and not there for a screen reader either.
    hidden = [n for n in nodes if n["role"] == "push button" and "Получить" in n["name"]]
    if hidden:
        raise Failure("the hidden command button is exposed")

    # Pressing opens the link as a click does.
    opened = os.path.join(scratch, "opened")

    def press(name, count):
        action = links[name]["node"].queryAction()
        action.doAction(0)
        return wait_for("the opener after pressing %r" % name, lambda: os.path.exists(opened) and
                        len(open(opened).read().split()) == count and open(opened).read().split(),
                        TIMEOUT)

    if press("Новая версия программы на сайте www.kedr.example", 1) != [SITE]:
        raise Failure("the site link opened %r" % open(opened).read())
    operator_site = press("Официальный сайт Оператора", 2)[1]
    if operator_site == SITE or not operator_site.startswith("http"):
        raise Failure("the operator's link opened %r" % operator_site)

    # Enter follows the link that has the keyboard.
    subprocess.run(["xdotool", "windowfocus", "--sync", window], timeout=10, check=True)
    for _ in range(3):
        subprocess.run(["xdotool", "key", "Tab"], timeout=10, check=True)
    wait_for("the site link to take the keyboard", lambda: focused_names[-1] == order[3], TIMEOUT)
    subprocess.run(["xdotool", "key", "Return"], timeout=10, check=True)
    if wait_for("the opener after Enter", lambda: os.path.exists(opened) and
                len(open(opened).read().split()) == 3 and open(opened).read().split(),
                TIMEOUT)[2] != SITE:
        raise Failure("Enter on the site link opened %r" % open(opened).read())
    subprocess.run(["xdotool", "key", "Escape"], timeout=10, check=True)
    wait_for("Escape to bring the focus back", lambda: focused_names[-1] == order[0], TIMEOUT)

    # A key that leaves the answer as it was renames nothing.
    del renamed[:]
    subprocess.run(["xdotool", "key", "End", "space"], timeout=10, check=True)
    time.sleep(1.5)
    pump_events()
    if renamed:
        raise Failure("a space after the number renamed %r" % renamed)

    # The other answers are announced as well, the unknown number in groups. A hidden logo keeps
    # no name of the operator it last showed.
    subprocess.run(["xdotool", "windowfocus", "--sync", window], timeout=10, check=True)
    type_text("9001234567",
              "+7 900 123 4567, Неизвестный оператор (или некорректный номер телефона)")
    only("image", "", tree(root))
    type_text("author", "(с) Кедров, Игорь Валентинович, kedrov@kedr.example")
    type_text("123", "Указан некорректный номер телефона", settle=1.5)
    # The client caches names: the answer it hears is the fresh one, also when it comes back.
    type_text(NUMBER, "+7 916 000 0000, %s, Москва" % OPERATOR)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--inner":
        sys.exit(inner(sys.argv[2]))
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(outer(os.path.abspath(sys.argv[1])))
