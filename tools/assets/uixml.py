"""A compact way to write Qt Designer forms: widgets as Python objects, written out as .ui XML.

Only what the pendant's forms use is supported: absolute geometry, stacked and tab pages,
tables, trees, combo boxes, main-window tool bars and actions, and dynamic properties that the
style sheets select on.
"""
from xml.sax.saxutils import escape


class Enum(str):
    """A property written as <enum>."""


class Set(str):
    """A property written as <set> (flags joined by |)."""


class Pixmap(str):
    """A property written as <pixmap>."""


class Icon(str):
    """A property written as <iconset>."""


class Size(tuple):
    """A property written as <size>."""


def _value(value):
    if isinstance(value, bool):
        return "<bool>%s</bool>" % ("true" if value else "false")
    if isinstance(value, int):
        return "<number>%d</number>" % value
    if isinstance(value, float):
        return "<double>%r</double>" % value
    if isinstance(value, Enum):
        return "<enum>%s</enum>" % value
    if isinstance(value, Set):
        return "<set>%s</set>" % value
    if isinstance(value, Pixmap):
        return "<pixmap>%s</pixmap>" % escape(value)
    if isinstance(value, Icon):
        return "<iconset><normaloff>%s</normaloff>%s</iconset>" % (escape(value), escape(value))
    if isinstance(value, Size):
        return "<size><width>%d</width><height>%d</height></size>" % value
    if isinstance(value, tuple) and len(value) == 4:
        return "<rect><x>%d</x><y>%d</y><width>%d</width><height>%d</height></rect>" % value
    if isinstance(value, str):
        return "<string>%s</string>" % escape(value)
    raise TypeError("unsupported property value %r" % (value,))


def _prop(name, value, indent, stdset=True):
    extra = "" if stdset else ' stdset="0"'
    return '%s<property name="%s"%s>%s</property>\n' % (indent, name, extra, _value(value))


class W:
    """One widget: class, object name, geometry, properties, dynamic properties, children."""

    def __init__(self, cls, name, geom=None, text=None, props=None, dyn=None, children=None,
                 attrs=None, columns=None, rows=None, cells=None, tree=None, combo=None,
                 layout_fill=False, actions=None):
        self.cls, self.name, self.geom = cls, name, geom
        self.props = dict(props or {})
        if text is not None:
            self.props["text"] = text
        self.dyn = dict(dyn or {})
        self.children = list(children or [])
        self.attrs = dict(attrs or {})
        self.columns, self.rows, self.cells = columns, rows, cells or {}
        self.tree, self.combo = tree, combo
        self.layout_fill = layout_fill  # children fill this widget through a zero-margin layout
        self.actions = actions or []    # QToolBar: names of the actions it holds

    def add(self, *children):
        self.children.extend(children)
        return self

    def names(self):
        yield self.name
        for child in self.children:
            yield from child.names()

    def xml(self, indent=" "):
        out = ['%s<widget class="%s" name="%s">\n' % (indent, self.cls, self.name)]
        inner = indent + " "
        if self.geom is not None:
            out.append(_prop("geometry", tuple(self.geom), inner))
        for key, value in self.props.items():
            out.append(_prop(key, value, inner))
        for key, value in self.dyn.items():
            out.append(_prop(key, value, inner, stdset=False))
        for key, value in self.attrs.items():
            out.append('%s<attribute name="%s">%s</attribute>\n' % (inner, key, _value(value)))
        for title in self.columns or []:
            out.append('%s<column><property name="text"><string>%s</string></property></column>\n'
                       % (inner, escape(title)))
        for title in self.rows or []:
            out.append('%s<row><property name="text"><string>%s</string></property></row>\n'
                       % (inner, escape(title)))
        for (row, col), text in sorted(self.cells.items()):
            out.append('%s<item row="%d" column="%d"><property name="text"><string>%s</string>'
                       '</property><property name="textAlignment"><set>AlignCenter</set>'
                       '</property><property name="flags"><set>ItemIsEnabled</set></property>'
                       '</item>\n' % (inner, row, col, escape(text)))
        for entry in self.combo or []:
            out.append('%s<item><property name="text"><string>%s</string></property></item>\n'
                       % (inner, escape(entry)))
        if self.tree:
            out.append(_tree_items(self.tree, inner))
        for action in self.actions:
            out.append('%s<addaction name="%s"/>\n' % (inner, action))
        if self.layout_fill:
            out.append('%s<layout class="QVBoxLayout" name="%sLayout">\n' % (inner, self.name))
            for key in ("spacing", "leftMargin", "topMargin", "rightMargin", "bottomMargin"):
                out.append(_prop(key, 0, inner + " "))
            for child in self.children:
                out.append("%s <item>\n" % inner)
                out.append(child.xml(inner + "  "))
                out.append("%s </item>\n" % inner)
            out.append("%s</layout>\n" % inner)
        else:
            for child in self.children:
                out.append(child.xml(inner))
        out.append("%s</widget>\n" % indent)
        return "".join(out)


def _tree_items(items, indent):
    out = []
    for text, children in items:
        out.append('%s<item><property name="text"><string>%s</string></property>\n'
                   % (indent, escape(text)))
        if children:
            out.append(_tree_items([(c, None) for c in children], indent + " "))
        out.append("%s</item>\n" % indent)
    return "".join(out)


class Action:
    def __init__(self, name, text, icon=None, checkable=True):
        self.name, self.text, self.icon, self.checkable = name, text, icon, checkable

    def xml(self):
        out = [' <action name="%s">\n' % self.name]
        out.append(_prop("checkable", self.checkable, "  "))
        if self.icon:
            out.append(_prop("icon", Icon(self.icon), "  "))
        out.append(_prop("text", self.text, "  "))
        out.append(" </action>\n")
        return "".join(out)


def form(top, actions=()):
    """The whole .ui document for the top-level widget `top`."""
    body = top.xml()
    if actions:  # a main window's actions are children of its element
        cut = body.rstrip().rfind("</widget>")
        body = body[:cut] + "".join(a.xml() for a in actions) + body[cut:]
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<ui version="4.0">\n <class>%s</class>\n%s'
            ' <resources/>\n <connections/>\n</ui>\n' % (top.name, body))
