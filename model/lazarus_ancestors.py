#!/usr/bin/env python3
"""Derives the Lazarus rows of the ancestor table from the installed sources.

    model/lazarus_ancestors.py                 writes model/lazarus_ancestors.inc
    model/lazarus_ancestors.py --check FILE    exits 1 when FILE differs from what the sources give

The class declarations of the LCL (lazarus-src-2.2, /usr/lib/lazarus/2.2.6) and of the FCL units it
builds on (fpc-source-3.2.2) are read: every "TName = class(TParent)" with its properties and the
section each one stands in. A row is written for every class the window names (the classic list and
the three bases) that the sources declare, and for every TCustom... component class of the LCL units
read. A row holds the class, its unit, its kind (walking up to TComponent, TControl, TWinControl),
whether it paints itself (a TGraphicControl or TCustomControl descendant), and its properties: the
protected and public ones a descendant may publish, and the published ones. A protected or public
property may be published when it is writable, not indexed, and some class read publishes a property
of that name: Align, Caption or OnClick are, Handle, Parent or WindowProc are not.
"""
import os
import re
import sys

LAZ = os.environ.get("WFOLD_LAZARUS_DIR", "/usr/lib/lazarus/2.2.6")
FPC = os.environ.get("WFOLD_FPC_SOURCE_DIR", "/usr/share/fpcsrc/3.2.2")

# unit name, source file. The LCL units first: their TCustom... classes are offered.
LCL_UNITS = [
    ("Controls", "lcl/controls.pp"), ("Graphics", "lcl/graphics.pp"), ("Forms", "lcl/forms.pp"),
    ("StdCtrls", "lcl/stdctrls.pp"), ("ExtCtrls", "lcl/extctrls.pp"), ("Buttons", "lcl/buttons.pp"),
    ("Grids", "lcl/grids.pas"), ("Menus", "lcl/menus.pp"), ("MaskEdit", "lcl/maskedit.pp"),
    ("Dialogs", "lcl/dialogs.pp"), ("ComCtrls", "lcl/comctrls.pp"), ("CheckLst", "lcl/checklst.pas"),
    ("Clipbrd", "lcl/clipbrd.pp"), ("Printers", "lcl/printers.pas"), ("DBCtrls", "lcl/dbctrls.pp"),
    ("DBGrids", "lcl/dbgrids.pas"), ("FileCtrl", "lcl/filectrl.pp"), ("ImgList", "lcl/imglist.pp"),
    ("ExtDlgs", "lcl/extdlgs.pas"), ("Spin", "lcl/spin.pp"), ("CustomTimer", "lcl/customtimer.pas"),
    ("LCLClasses", "lcl/lclclasses.pp"),
]
FCL_UNITS = [
    ("Classes", "rtl/objpas/classes/classesh.inc"), ("DB", "packages/fcl-db/src/base/db.pas"),
    ("IniFiles", "packages/fcl-base/src/inifiles.pp"), ("CustApp", "packages/fcl-base/src/custapp.pp"),
    ("BufDataset", "packages/fcl-db/src/base/bufdataset.pas"), ("SQLDB", "packages/fcl-db/src/sqldb/sqldb.pp"),
]
# The classic names of the Ancestor box, and the bases a component is written from.
NAMED = """TApplication TBatchMove TBCDField TBevel TBitBtn TBitmap TBlobField TBlobStream TBooleanField
TBrush TButton TBytesField TCanvas TCheckBox TClipboard TColorDialog TComboBox TComponent TControlScrollBar
TCurrencyField TDatabase TDataSource TDateField TDateTimeField TDBCheckBox TDBComboBox TDBEdit TDBGrid
TDBImage TDBListBox TDBLookupCombo TDBLookupList TDBMemo TDBNavigator TDBRadioGroup TDBText TDDEClientConv
TDDEClientItem TDDEServerConv TDDEServerItem TDirectoryListBox TDrawGrid TDriveComboBox TEdit TField
TFieldDef TFieldDefs TFileListBox TFilterComboBox TFindDialog TFloatField TFont TFontDialog TForm TGraphic
TGraphicField TGraphicsObject TGroupBox THeader TIcon TImage TIndexDef TIndexDefs TIniFile TIntegerField
TLabel TList TListBox TMainMenu TMaskEdit TMediaPlayer TMemo TMemoField TMenuItem TMetafile TNotebook
TOLEContainer TOLEDropNotify TOpenDialog TOutline TOutlineNode TPaintBox TPanel TParam TParams TPen TPicture
TPopupMenu TPrintDialog TPrinter TPrinterSetupDialog TQuery TRadioButton TRadioGroup TReplaceDialog TReport
TSaveDialog TScreen TScrollBar TScrollBox TSession TShape TSmallIntField TSpeedButton TStoredProc
TStringField TStringGrid TStringList TStrings TTabbedNotebook TTable TTabSet TTimeField TTimer
TVarBytesField TWordField TControl TGraphicControl TWinControl TCustomControl""".split()
FORM_LIKE_ROOTS = {"tcustomform", "tdatamodule", "tcustomframe", "tcustomdesigncontrol"}
FORM_LIKE_NAMES = {"tapplication", "tscreen"}

TOKEN = re.compile(r"'(?:[^']|'')*'|[A-Za-z_][A-Za-z_0-9.]*|[0-9$#][0-9A-Fa-f.]*|<>|<=|>=|:=|\.\.|[^\s]")


def strip_comments(text):
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == "'":
            j = text.find("'", i + 1)
            j = n - 1 if j < 0 else j
            out.append(text[i:j + 1])
            i = j + 1
        elif c == "{":
            j = text.find("}", i)
            i = n if j < 0 else j + 1
            out.append(" ")
        elif text.startswith("(*", i):
            j = text.find("*)", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        else:
            out.append(c)
            i += 1
    return "".join(out)


class PasClass:
    def __init__(self, name, parent, unit):
        self.name, self.parent, self.unit = name, parent, unit
        self.props = []  # (name, section, writable or None when re-declared without a type, indexed)


def parse(unit, path, classes):
    with open(path, encoding="latin-1") as f:
        toks = TOKEN.findall(strip_comments(f.read()))
    low = [t.lower() for t in toks]
    i, n = 0, len(toks)
    while i + 3 < n:
        if low[i + 1] == "=" and low[i + 2] == "class" and re.match(r"[A-Za-z_]", toks[i]) \
                and low[i + 3] not in (";", "of", "function", "procedure"):
            name, j = toks[i], i + 3
            parent = "TObject"
            if low[j] == "(":
                parent = toks[j + 1].split(".")[-1]
                while low[j] != ")":
                    j += 1
                j += 1
            if low[j] == ";":  # TFoo = class(TBar); declares no members
                classes.setdefault(name.lower(), PasClass(name, parent, unit))
                i = j + 1
                continue
            c = PasClass(name, parent, unit)
            section, depth = "public", 1
            while j < n and depth > 0:
                w = low[j]
                if w in ("record", "object") or (w == "class" and low[j - 1] == "=" and low[j + 1] not in (";", "of")):
                    depth += 1
                elif w == "end":
                    depth -= 1
                elif depth == 1 and w in ("private", "protected", "public", "published"):
                    section = w
                elif depth == 1 and w == "property" and low[j - 1] != "class":
                    k = j + 1
                    pname, bracket, decl = toks[k], 0, []
                    k += 1
                    while k < n and not (low[k] == ";" and bracket == 0):
                        bracket += low[k] in ("[", "(") and 1 or low[k] in ("]", ")") and -1 or 0
                        decl.append(low[k])
                        k += 1
                    indexed = bool(decl) and decl[0] == "["
                    typed = ":" in decl
                    c.props.append((pname, section, ("write" in decl) if typed else None, indexed))
                    j = k
                j += 1
            classes[name.lower()] = c
            i = j
            continue
        i += 1


def chain(classes, name):
    out, seen = [], set()
    while name.lower() in classes and name.lower() not in seen:
        seen.add(name.lower())
        c = classes[name.lower()]
        out.append(c)
        name = c.parent
    return out


def members(classes, c):
    """name -> (section, writable), the class's own declarations over its ancestors'."""
    m = {}
    for k in reversed(chain(classes, c.name)):
        for pname, section, writable, indexed in k.props:
            if indexed:
                m.pop(pname.lower(), None)
                continue
            old = m.get(pname.lower())
            if writable is None:
                writable = old[2] if old else False
            m[pname.lower()] = (pname, section, writable)
    return m


def kind_of(classes, c):
    names = [k.name.lower() for k in chain(classes, c.name)]
    if c.name.lower() in FORM_LIKE_NAMES or FORM_LIKE_ROOTS & set(names):
        return "FormLike"
    if "twincontrol" in names:
        return "WinControl"
    if "tcontrol" in names:
        return "Control"
    if "tcomponent" in names:
        return "Component"
    return "NotComponent"


def derive():
    classes = {}
    for unit, rel in FCL_UNITS:
        parse(unit, os.path.join(FPC, rel), classes)
    for unit, rel in LCL_UNITS:
        parse(unit, os.path.join(LAZ, rel), classes)
    wanted = {n.lower() for n in NAMED}
    lcl = {u for u, _ in LCL_UNITS}
    everPublished = {p[0].lower() for c in classes.values() for p in c.props if p[1] == "published"}
    rows = []
    for key in sorted(classes):
        c = classes[key]
        named = key in wanted
        custom = key.startswith("tcustom") and c.unit in lcl
        if not named and not custom:
            continue
        kind = kind_of(classes, c)
        if not named and kind in ("NotComponent", "FormLike"):
            continue
        chain_names = {k.name.lower() for k in chain(classes, c.name)}
        paints = bool({"tgraphiccontrol", "tcustomcontrol"} & chain_names)
        m = members(classes, c)
        publishable = sorted((p for p, s, w in m.values() if s in ("protected", "public") and w and p.lower() in everPublished), key=str.lower)
        published = sorted((p for p, s, w in m.values() if s == "published"), key=str.lower)
        rows.append((c.name, c.unit, kind, paints, publishable, published))
    return rows


def render(rows):
    out = ["// Generated by model/lazarus_ancestors.py from the Lazarus 2.2.6 and FPC 3.2.2 sources: do not edit.",
           "// The ancestor test derives it again and fails on any difference.",
           "// class, unit, kind, paints itself, members a descendant may publish, published members"]
    for name, unit, kind, paints, publishable, published in rows:
        out.append('{"%s", "%s", AncestorKind::%s, %s,\n "%s",\n "%s"},' % (
            name, unit, kind, "true" if paints else "false", " ".join(publishable), " ".join(published)))
    return "\n".join(out) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    text = render(derive())
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2], encoding="utf-8") as f:
            old = f.read()
        if old != text:
            have = {l.split('"')[1] for l in old.splitlines() if l.startswith('{"')}
            want = {l.split('"')[1] for l in text.splitlines() if l.startswith('{"')}
            print("%s differs from what the Lazarus sources give" % sys.argv[2])
            for name in sorted(have - want):
                print("  row not in the sources: " + name)
            for name in sorted(want - have):
                print("  row missing: " + name)
            print("write it again with model/lazarus_ancestors.py")
            return 1
        return 0
    with open(os.path.join(here, "lazarus_ancestors.inc"), "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
