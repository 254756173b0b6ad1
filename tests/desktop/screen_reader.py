#!/usr/bin/python3
"""What a screen reader receives from the program over the accessibility bus (AT-SPI), read with
pyatspi as a screen reader reads it.

  screen_reader.py listen FILE   appends one line to FILE for every object that gains the focus
                                 (object:state-changed:focused): "role|name|value", where the value
                                 is the object's text, or the number of a scroll bar or slider.
                                 Writes "listening" first, once the listener is registered.
  screen_reader.py tree NAME     prints every object of the application NAME, one line each:
                                 the path from its window down, "role:name > role:name > ...".
"""
import signal
import sys

import pyatspi


def value_of(accessible):
    try:
        text = accessible.queryText()
        return text.getText(0, -1)
    except NotImplementedError:
        pass
    try:
        value = accessible.queryValue().currentValue
        return "%g" % value
    except NotImplementedError:
        return ""


def role_of(accessible):
    """The role in words, from its number: libatspi's own names differ between releases (2.56
    says "button" where 2.46 says "push button")."""
    return str(pyatspi.Role(int(accessible.getRole()))).removeprefix("ROLE_").lower().replace("_", " ")


def heard(accessible):
    return "%s|%s|%s" % (role_of(accessible), accessible.name, value_of(accessible))


def listen(path):
    out = open(path, "a", encoding="utf-8", buffering=1)

    def focused(event):
        if event.detail1:
            try:
                out.write(heard(event.source) + "\n")
            except Exception as error:  # an object that went away while being read
                out.write("error|%s|\n" % error)

    pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
    out.write("listening\n")
    pyatspi.Registry.start()


def tree(application):
    desktop = pyatspi.Registry.getDesktop(0)
    found = False
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is None or app.name != application:
            continue
        found = True
        stack = [(app.getChildAtIndex(i), []) for i in reversed(range(app.childCount))]
        while stack:
            node, path = stack.pop()
            if node is None:
                continue
            here = path + ["%s:%s" % (role_of(node), node.name)]
            print(" > ".join(here))
            if node.getRole() == pyatspi.ROLE_LIST:  # the entries of a drop-down list: many, and not needed
                continue
            stack.extend((node.getChildAtIndex(i), here) for i in reversed(range(node.childCount)))
    if not found:
        print("no application %r on the accessibility bus" % application, file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # a reader that stops early (grep -q) is no error
    if len(sys.argv) == 3 and sys.argv[1] == "listen":
        listen(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "tree":
        tree(sys.argv[2])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
