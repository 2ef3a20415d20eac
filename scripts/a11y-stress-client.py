#!/usr/bin/env python3
"""Screen-reader-like clients of the AT-SPI bus for scripts/a11y-stress.

  a11y-stress-client.py walk          walks every application's whole accessible tree again and
                                      again, 50 ms apart, asking what a screen reader asks
  a11y-stress-client.py drive ROUNDS  logs in to the client with a typed name, then opens each
                                      section of the list in turn and closes its tab, ROUNDS times

Plain D-Bus calls through Gio, with no cache between the client and the program: every question
reaches the program.
"""
import subprocess
import sys
import time

from gi.repository import Gio, GLib

ACCESSIBLE = 'org.a11y.atspi.Accessible'
REGISTRY = 'org.a11y.atspi.Registry'
SHOWING = 25  # ATSPI_STATE_SHOWING
ENTRY_BUTTONS = ('Начать', 'Продолжить', 'Просмотреть')
SECTIONS_TAB = 'Список разделов'


def accessibility_bus():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = session.call_sync('org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus', 'GetAddress', None,
                              GLib.VariantType('(s)'), Gio.DBusCallFlags.NONE, 5000, None)
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    return Gio.DBusConnection.new_for_address_sync(reply.unpack()[0], flags, None, None)


BUS = accessibility_bus()


def call(name, path, interface, method, args=None):
    """The unpacked reply, or None when the object or the program is gone."""
    try:
        return BUS.call_sync(name, path, interface, method, args, None, Gio.DBusCallFlags.NO_AUTO_START,
                             3000, None).unpack()
    except GLib.Error:
        return None


def prop(name, path, interface, key):
    reply = call(name, path, 'org.freedesktop.DBus.Properties', 'Get', GLib.Variant('(ss)', (interface, key)))
    return reply[0] if reply else None


def applications():
    reply = call(REGISTRY, '/org/a11y/atspi/accessible/root', ACCESSIBLE, 'GetChildren')
    return reply[0] if reply else []


def register_listeners():
    # A screen reader listens to these; the program's bridge then reports its changes as well.
    for event in ('object:', 'window:', 'focus:'):
        if call(REGISTRY, '/org/a11y/atspi/registry', REGISTRY, 'RegisterEvent',
                GLib.Variant('(sass)', (event, [], ''))) is None:
            call(REGISTRY, '/org/a11y/atspi/registry', REGISTRY, 'RegisterEvent', GLib.Variant('(s)', (event,)))


def ask_about(name, path):
    call(name, path, ACCESSIBLE, 'GetRole')
    call(name, path, ACCESSIBLE, 'GetState')
    call(name, path, ACCESSIBLE, 'GetIndexInParent')
    call(name, path, ACCESSIBLE, 'GetAttributes')
    call(name, path, ACCESSIBLE, 'GetRelationSet')
    for key in ('Name', 'Description', 'Parent', 'ChildCount'):
        prop(name, path, ACCESSIBLE, key)
    interfaces = (call(name, path, ACCESSIBLE, 'GetInterfaces') or ([],))[0]
    if 'org.a11y.atspi.Text' in interfaces:
        call(name, path, 'org.a11y.atspi.Text', 'GetText', GLib.Variant('(ii)', (0, -1)))
        prop(name, path, 'org.a11y.atspi.Text', 'CaretOffset')
    if 'org.a11y.atspi.Component' in interfaces:
        call(name, path, 'org.a11y.atspi.Component', 'GetExtents', GLib.Variant('(u)', (0,)))
    if 'org.a11y.atspi.Value' in interfaces:
        prop(name, path, 'org.a11y.atspi.Value', 'CurrentValue')


def walk_from(name, path, depth):
    """Asks about the object and its subtree, the children by the count read first, as a screen
    reader does; the program may change meanwhile."""
    if depth > 60:
        return
    ask_about(name, path)
    count = prop(name, path, ACCESSIBLE, 'ChildCount') or 0
    for index in range(count):
        child = call(name, path, ACCESSIBLE, 'GetChildAtIndex', GLib.Variant('(i)', (index,)))
        if child:
            walk_from(child[0][0], child[0][1], depth + 1)


def walk():
    register_listeners()
    while True:
        for (name, path) in applications():
            walk_from(name, path, 0)
        time.sleep(0.05)


def shown_objects():
    """(role name, name, showing, bus name, path) of every object of every application."""
    found = []

    def visit(name, path, depth):
        if depth > 60:
            return
        role = call(name, path, ACCESSIBLE, 'GetRoleName')
        state = call(name, path, ACCESSIBLE, 'GetState')
        showing = bool(state and (state[0][0] >> SHOWING) & 1)
        found.append((role[0] if role else '', prop(name, path, ACCESSIBLE, 'Name') or '', showing, name, path))
        children = call(name, path, ACCESSIBLE, 'GetChildren')
        for (childName, childPath) in (children[0] if children else []):
            visit(childName, childPath, depth + 1)

    for (name, path) in applications():
        visit(name, path, 0)
    return found


def wait_for(wanted, timeout=30):
    end = time.time() + timeout
    while time.time() < end:
        hits = [o for o in shown_objects() if o[2] and wanted(o)]
        if hits:
            return hits
        time.sleep(0.2)
    sys.exit('driver: timed out waiting; the program may have died')


def press(o):
    call(o[3], o[4], 'org.a11y.atspi.Action', 'DoAction', GLib.Variant('(i)', (0,)))


def log_in():
    names = {'Фамилия': 'Иванов', 'Имя': 'Иван'}
    for o in wait_for(lambda o: o[0] == 'text' and o[1] in names):
        call(o[3], o[4], 'org.a11y.atspi.EditableText', 'SetTextContents', GLib.Variant('(s)', (names[o[1]],)))
    press(wait_for(lambda o: o[0] == 'push button' and o[1] == 'Войти')[0])


def close_tab(tab):
    # The tab's close button, at its right end, is no accessible object of its own.
    x, y, width, height = call(tab[3], tab[4], 'org.a11y.atspi.Component', 'GetExtents', GLib.Variant('(u)', (0,)))[0]
    subprocess.run(['xdotool', 'mousemove', str(x + width - 24), str(y + height // 2), 'click', '1'], check=True)


def drive(rounds):
    log_in()
    for done in range(rounds):
        entries = wait_for(lambda o: o[0] == 'push button' and o[1] in ENTRY_BUTTONS)
        press(entries[done % len(entries)])
        tab = wait_for(lambda o: o[0] == 'page tab' and o[1] != SECTIONS_TAB)[0]
        close_tab(tab)
        print('driver: round %d' % (done + 1), flush=True)


if __name__ == '__main__':
    if len(sys.argv) >= 2 and sys.argv[1] == 'walk':
        walk()
    elif len(sys.argv) >= 3 and sys.argv[1] == 'drive':
        drive(int(sys.argv[2]))
    else:
        sys.exit(__doc__)
