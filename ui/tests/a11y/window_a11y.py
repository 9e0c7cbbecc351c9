# SPDX-License-Identifier: MIT
"""The window as a screen reader reads it, through the AT-SPI bus of a real X server.

Usage: window_a11y.py ZOR_HTML WINDOW_DRIVE FOLDER
Runs zor-html on a page in FOLDER and reads its accessible tree: the password field is a password
text, the tabs listed are those shown, every action tells its key, and the status bar tells what
"go!" did. Needs DISPLAY and the session bus with the accessibility bus launched (see
window_a11y_test.sh)."""

import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

ZOR_HTML, WINDOW_DRIVE, FOLDER = sys.argv[1:4]
PAGE = os.path.join(FOLDER, "index.html")
ORIGINAL = b"<html><head><title>Hello</title></head>\r\n<body><p>The original page.</p></body></html>\r\n"
PASSPHRASE = "x3/Kp9-ZqR2mWv8/Lt4c"
ESCAPE = 0xFF1B  # the X keysym

failures = []
checks = [0]


def check(condition, what):
    checks[0] += 1
    if not condition:
        failures.append(what)
        print("FAIL: " + what, flush=True)


def wait_for(what, test, seconds=60.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(0.1)
    raise SystemExit("gave up waiting for " + what)


class Node:
    """What the tree tells of one object, read once."""

    def __init__(self, accessible):
        self.accessible = accessible
        self.role = accessible.get_role_name()
        self.name = accessible.get_name() or ""
        self.description = accessible.get_description() or ""
        self.keys = []
        action = accessible.get_action_iface() if hasattr(accessible, "get_action_iface") else None
        if action is not None:
            self.keys = [action.get_key_binding(i) for i in range(action.get_n_actions())]

    def tells_key(self, key):
        return key in self.keys or ("(" + key + ")") in self.description


def walk(accessible, into):
    # An object the window lets go of while it is read (its pages change as a run ends) is gone
    # from the bus before its parent stops listing it: it is no part of this reading of the tree.
    try:
        node = Node(accessible)
        children = [accessible.get_child_at_index(i) for i in range(accessible.get_child_count())]
    except GLib.Error:
        return into
    into.append(node)
    for child in children:
        if child is not None:
            walk(child, into)
    return into


def window_tree(app):
    return walk(app, [])


def find(nodes, role, name=None):
    return [n for n in nodes if n.role == role and (name is None or n.name == name)]


def status_message(nodes):
    bars = find(nodes, "status bar")
    if len(bars) != 1:
        return ()
    # Until the status bar's name carries the message (the bar of toolkit/status_bar.h), the
    # message is in its description, read from its tool tip; either is read by a screen reader.
    return (bars[0].name, bars[0].description)


def start(page):
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                       QT_QPA_PLATFORM="xcb", LANG="C.UTF-8", XDG_CONFIG_HOME=os.path.join(FOLDER, "config"))
    window = subprocess.Popen([ZOR_HTML, page], env=environment)

    def application():
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            child = desktop.get_child_at_index(i)
            try:
                if child is not None and child.get_process_id() == window.pid:
                    return child
            except GLib.Error:
                pass
        return None

    return window, wait_for("zor-html on the accessibility bus", application)


def wait_for_status(app, messages, seconds=60.0):
    """Waits for one of `messages` (a message, or the forms of one) in the status bar."""
    messages = [messages] if isinstance(messages, str) else messages
    try:
        return wait_for('the status "%s"' % messages[0],
                        lambda: set(messages) & set(status_message(window_tree(app))), seconds)
    except SystemExit:
        raise SystemExit('gave up waiting for the status "%s"; the status bar tells %s'
                         % (messages[0], status_message(window_tree(app))))


def sizes(size):
    """A size as the status bar writes it, with or without the locale's group separators."""
    return [str(size), "{:,}".format(size)]


def press(node):
    action = node.accessible.get_action_iface()
    check(action is not None and action.do_action(0), "%s %s takes no action" % (node.role, node.name))


def tab_names(nodes):
    return [n.name for n in find(nodes, "page tab")]


def popup_menu_items(app):
    """The window's popup menu, opened by a right click on the window's background (the corner
    of its client area). The application's children leave popups out: the menu is the one whose
    showing the bus announces."""
    shown = []

    def on_showing(event):
        if event.detail1 == 1 and event.source is not None and event.source.get_role_name() == "popup menu":
            shown.append(event.source)

    listener = Atspi.EventListener.new(on_showing)
    listener.register("object:state-changed:showing")
    client = find(window_tree(app), "filler")[0].accessible.get_component_iface()
    extents = client.get_extents(Atspi.CoordType.SCREEN)
    Atspi.generate_mouse_event(extents.x + 2, extents.y + 2, "b3c")
    end = time.monotonic() + 20
    while not shown and time.monotonic() < end:
        GLib.MainContext.default().iteration(False)
        time.sleep(0.01)
    listener.deregister("object:state-changed:showing")
    check(shown, "no popup menu was shown")
    nodes = walk(shown[0], []) if shown else []
    Atspi.generate_keyboard_event(ESCAPE, None, Atspi.KeySynthType.SYM)
    time.sleep(0.5)
    return nodes


def main():
    Atspi.init()
    table = []
    drive = subprocess.run([WINDOW_DRIVE, "keys"], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
                           check=True, capture_output=True, text=True)
    for line in drive.stdout.splitlines():
        if line.startswith("key="):
            action, key, *names = line[len("key="):].split("\t")
            table.append((action, key, names))
    check(len(table) >= 8, "window_drive keys listed %d actions" % len(table))

    with open(PAGE, "wb") as page:
        page.write(ORIGINAL)
    seen = []  # every button and menu item met, with what it tells

    # An ordinary page: "file", "options" and "install".
    window, app = start(PAGE)
    try:
        wait_for_status(app, ["index.html: %s bytes, not protected" % size for size in sizes(len(ORIGINAL))])
        nodes = window_tree(app)
        fields = [n for n in nodes if n.name == "password"]
        check([n.role for n in fields if n.role != "panel"] == ["password text"],
              "the password field's role: %s" % [n.role for n in fields])
        check(tab_names(nodes) == ["file", "options", "install"], "tabs listed: %s" % tab_names(nodes))
        seen += nodes + popup_menu_items(app)

        # "insert comments" brings its tab, and the button "check" with it.
        press(find(nodes, "page tab", "options")[0])
        press(find(nodes, "check box", "insert comments")[0])
        nodes = wait_for("the comments tab", lambda: (lambda n: n if "comments" in tab_names(n) else None)(
            window_tree(app)), 20.0)
        check(tab_names(nodes) == ["file", "options", "comments", "install"], "tabs listed: %s" % tab_names(nodes))
        seen += nodes
        press(find(nodes, "check box", "insert comments")[0])
        wait_for("the comments tab hidden again", lambda: "comments" not in tab_names(window_tree(app)), 20.0)

        # The password typed in its field, then "go!" on its tab.
        nodes = window_tree(app)
        press(find(nodes, "page tab", "install")[0])
        field = find(nodes, "password text", "password")[0].accessible.get_editable_text_iface()
        check(field is not None and field.set_text_contents(PASSPHRASE), "the password cannot be typed")
        press(find(window_tree(app), "push button", "go!")[0])
        wait_for_status(app, "index.html protected (strong); the original is kept as index.html.BAK", 120.0)
    finally:
        window.terminate()
        window.wait(20)
    with open(PAGE + ".BAK", "rb") as backup:
        check(backup.read() == ORIGINAL, "the backup is not the original")

    # The protected page: "file" and "uninstall", with "restore original".
    window, app = start(PAGE)
    try:
        wait_for_status(app, ["index.html: %s bytes, protected" % size for size in sizes(os.path.getsize(PAGE))])
        nodes = window_tree(app)
        check(tab_names(nodes) == ["file", "uninstall"], "tabs listed: %s" % tab_names(nodes))
        seen += nodes
    finally:
        window.terminate()
        window.wait(20)

    # Every action tells its key wherever a screen reader meets it: its button, its menu items.
    for action, key, names in table:
        met = [n for n in seen if n.role in ("push button", "menu item") and n.name in names]
        check(met, "no button or menu item of %s (%s) was met" % (action, names))
        for node in met:
            check(node.tells_key(key), "%s %s tells no %s: keys %s, description %r"
                  % (node.role, node.name, key, node.keys, node.description))

    print("the window's accessible tree: %d checks, %d failed" % (checks[0], len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
