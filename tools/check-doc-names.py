#!/usr/bin/env python3
"""Fails when docs/ARCHITECTURE.md names, in back quotes, a path or a code
name that the tree does not have. Run by CTest (test "doc_names"); also by
hand: tools/check-doc-names.py [root] [document]; with --self-test it runs
its own table of names it must refuse and texts it must let through.

What a back-quoted text is taken as (fenced blocks are not read):
- Not checked: a text in quotes ("TSE", 'x': wire strings and message
  texts), a text with blanks once argument lists are dropped (shell
  commands, message layouts, `std::array<QImage, 100>`), a number, a path
  under the user's home (~/...), a command-line option other than -DNAME,
  and the short list NOT_CODE below.
- A path: a text with "/" whose first part is an entry of the root or a
  folder of src/, or one ending in a file extension of FILE_EXTENSIONS. It
  must exist from the root or from src/; a bare file name anywhere in the
  tree. "{h,cpp}" and "x.h/.cpp" name several files; "<word>" and "*" stand
  for any name.
- A leading-dot name (.clang-format, .init_array): a file of the tree, or
  the text found in the searched files.
- Anything else is a code name: `name`, `Class::member`, `a::b::c`,
  `object.member`, `call(args)`, `f()->g()`, `const Type *`, `NAME=value`
  (NAME checked), -DNAME. Each
  part must be a word of the searched files (src/, server/, tests/, bench/, fuzz/,
  tools/, resources/generator/, every CMake file and the Makefile; C++
  comments are not read), and each
  qualified pair `A::b` (or `A.b`) must either be written so somewhere or
  `b` must be a word of a file that declares `A` (class, struct, namespace,
  enum or using). "Read/Write" after a name stands for the name with its
  last word or digits replaced ("MP_SeisekiRead/Write": MP_SeisekiRead and
  MP_SeisekiWrite; "Hyoka1/2": Hyoka1 and Hyoka2); "...", "*" and "<word>"
  stand for any letters.
"""

import os
import re
import sys

# Back-quoted texts that are not code names and not paths of the tree.
NOT_CODE = {
    "QuelvarOnline.pref",  # the preferences file's name on the user's disk
    # Spellings quoted as parts of names ("MassageCanvas", "MP_PrefWrete").
    "Massage",
    "Wrete",
    "Adress",
    "pieceanimetion",
}

FILE_EXTENSIONS = (".h", ".cpp", ".md", ".sh", ".py", ".txt", ".obf", ".cmake", ".png", ".wav", ".pref", ".wtb")
SEARCHED_FOLDERS = ("src", "server", "tests", "bench", "fuzz", "tools", "resources/generator")
SEARCHED_EXTENSIONS = (".h", ".cpp", ".sh", ".py", ".cmake")
SKIPPED_FOLDERS = {".git", "build", "corpus"}

WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
HYPHENATED = re.compile(r"[A-Za-z_][A-Za-z0-9_]*(?:-[A-Za-z0-9_]+)+")
NAME = re.compile(r"^[A-Za-z_~*][A-Za-z0-9_*]*(?:-[A-Za-z0-9_*]+)*(?:(?:::|\.)~?[A-Za-z_*][A-Za-z0-9_*]*)*$")
# C++ comments are prose: a name only mentioned there is no name of the code.
CXX_COMMENT_OR_LITERAL = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|//[^\n]*|/\*.*?\*/', re.S)
DECLARATION = re.compile(
    r"\b(?:(?:class|struct|enum(?:\s+class)?)\s+(?:\[\[\w+\]\]\s*)?(\w+)\b(?!\s*;)"
    r"|namespace\s+((?:\w+::)*\w+)"
    r"|using\s+(\w+)\s*=)"
)


def walk_files(root, top):
    me = os.path.realpath(__file__)
    for folder, dirs, files in os.walk(os.path.join(root, top)):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_FOLDERS)
        for f in sorted(files):
            # This script quotes false names in its own test table.
            if os.path.realpath(os.path.join(folder, f)) != me:
                yield os.path.join(folder, f)


def without_comments(code):
    return CXX_COMMENT_OR_LITERAL.sub(lambda m: m.group(0) if m.group(0)[0] in "\"'" else " ", code)


class Tree:
    def __init__(self, root):
        self.root = root
        self.texts = []
        for top in SEARCHED_FOLDERS:
            for path in walk_files(root, top):
                if path.endswith((".h", ".cpp")):
                    self.texts.append(without_comments(self._read(path)))
                elif path.endswith(SEARCHED_EXTENSIONS) or os.path.basename(path) == "CMakeLists.txt":
                    self.texts.append(self._read(path))
        for extra in ("CMakeLists.txt", "Makefile"):
            if os.path.exists(os.path.join(root, extra)):
                self.texts.append(self._read(os.path.join(root, extra)))
        self.words = set()
        self.pairs = set()
        self.file_words = []
        self.declared_in = {}
        for i, t in enumerate(self.texts):
            words = set(WORD.findall(t))
            self.file_words.append(words)
            self.words |= words
            self.words.update(HYPHENATED.findall(t))
            self.pairs.update(re.findall(r"\b(\w+)::(?=(\w+))", t))
            # A test named Suite.Name, whose suite may share a class's name.
            self.pairs.update(re.findall(r"\bTEST(?:_F|_P)?\(\s*(\w+),\s*(\w+)\s*\)", t))
            for m in DECLARATION.finditer(t):
                for owner in (m.group(1), m.group(3)):
                    if owner:
                        self.declared_in.setdefault(owner, set()).add(i)
                if m.group(2):
                    for owner in m.group(2).split("::"):
                        self.declared_in.setdefault(owner, set()).add(i)
        self.file_names = set()
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if d not in ("build", ".git")]
            self.file_names.update(files)
            self.file_names.update(dirs)
        self.whole = "\n".join(self.texts)

    @staticmethod
    def _read(path):
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def has_word(self, word):
        if "*" in word:
            pattern = re.compile("^" + re.escape(word).replace(r"\*", r"[A-Za-z0-9_-]*") + "$")
            return any(pattern.match(w) for w in self.words)
        return word in self.words

    def has_member(self, owner, member):
        """`owner::member` written somewhere, or `member` a word of a file
        that declares `owner`. An owner the tree never declares (Qt's
        classes, a test suite's name) is the library's or the test
        framework's: its word was enough."""
        if "*" in owner or "*" in member:
            return True
        files = self.declared_in.get(owner)
        if not files:
            return True
        if (owner, member) in self.pairs:
            return True
        return any(member in self.file_words[i] for i in files)

    def has_path(self, path):
        path = path.rstrip("/")
        if "/" not in path:
            if "*" in path:
                pattern = re.compile("^" + re.escape(path).replace(r"\*", ".*") + "$")
                return any(pattern.match(n) for n in self.file_names)
            return path in self.file_names
        for base in (self.root, os.path.join(self.root, "src")):
            if self._exists(base, path.split("/")):
                return True
        return False

    def _exists(self, base, parts):
        if not parts:
            return True
        head, rest = parts[0], parts[1:]
        if "*" not in head:
            nxt = os.path.join(base, head)
            return os.path.exists(nxt) and self._exists(nxt, rest)
        if not os.path.isdir(base):
            return False
        pattern = re.compile("^" + re.escape(head).replace(r"\*", ".*") + "$")
        return any(pattern.match(n) and self._exists(os.path.join(base, n), rest) for n in os.listdir(base))


def code_spans(doc_text):
    """(line number, text) of every back-quoted span outside fenced blocks."""
    lines = doc_text.split("\n")
    kept = []
    fenced = False
    for line in lines:
        if line.lstrip().startswith("```"):
            fenced = not fenced
            kept.append("")
            continue
        kept.append("" if fenced else line)
    text = "\n".join(kept)
    line, at = 1, 0
    for m in re.finditer(r"`([^`]+)`", text):
        line += text.count("\n", at, m.start())
        at = m.start()
        yield line, " ".join(m.group(1).split())


def placeholders(text):
    return re.sub(r"<[A-Za-z_ -]+>", "*", text).replace("...", "*").replace("…", "*")


def path_candidates(token):
    token = placeholders(token)
    braces = re.search(r"\{([^{}]*)\}", token)
    if braces:
        out = []
        for alt in braces.group(1).split(","):
            out.extend(path_candidates(token[: braces.start()] + alt + token[braces.end() :]))
        return out
    m = re.match(r"^(.*?)(\.\w+)((?:/\.\w+)+)$", token)
    if m:
        stem = m.group(1)
        return [stem + m.group(2)] + [stem + ext for ext in m.group(3).split("/")[1:]]
    return [token]


def is_path(token, root_entries):
    first = token.split("/")[0]
    if "/" in token and (first in root_entries or first == "*"):
        return True
    return re.match(r"^[\w.*<>{},/-]+$", token) is not None and (
        token.rstrip("}").endswith(FILE_EXTENSIONS) or re.search(r"\.\{", token) is not None
    )


def names_of(token):
    """The code names a token stands for, or None when it is not a name."""
    m = re.match(r"^-D([A-Z][A-Z0-9_]*)(=.*)?$", token)
    if m:
        return [m.group(1)]
    if token.startswith("-"):
        return None
    m = re.match(r"^([A-Z][A-Z0-9_]*)=\S*$", token)
    if m:
        return [m.group(1)]
    token = re.sub(r"^const\s+|\s+[*&]$|::$", "", token.lstrip("*&"))
    # Drop argument lists (innermost first); a call's result taken apart
    # with "." is checked as separate names.
    previous = None
    while previous != token:
        previous = token
        token = re.sub(r"\([^()]*\)", "()", token)
    if re.search(r"\s", token):
        return None
    pieces = [p for p in re.split(r"\(\)(?:\.|->)", token) if p]
    pieces = [p[:-2] if p.endswith("()") else p for p in pieces]
    out = []
    for piece in pieces:
        piece = placeholders(piece)
        segments = piece.split("/")
        first = segments[0]
        alternatives = [first]
        for seg in segments[1:]:
            if seg in ("", "*"):
                continue
            if seg.startswith("*"):
                alternatives.append(seg)
                continue
            # "Read/Write": the last capitalised word of the first name
            # replaced; "Hyoka1/2/3": its last digits.
            if seg.isdigit():
                cut = len(first.rstrip("0123456789"))
            else:
                cut = max((i for i, c in enumerate(first) if c.isupper()), default=-1)
            if cut <= 0 or cut == len(first) or not (seg[0].isupper() or seg.isdigit()):
                return None
            alternatives.append(first[:cut] + seg)
        for alt in alternatives:
            if not NAME.match(alt):
                return None
            out.append(alt)
    return out or None


def failures_of(tree, root, doc_text):
    """(line, token, why) of every back-quoted text the tree lacks, and how
    many were checked."""
    root_entries = set(os.listdir(root)) | set(os.listdir(os.path.join(root, "src")))
    failures = []
    checked = 0
    for line, token in code_spans(doc_text):
        if token in NOT_CODE or token[0] in "\"'~" or re.match(r"^[\d.,x×+-]+$", token):
            continue
        if token.startswith("build/"):
            # The build trees are made by the Makefile, which must name them.
            checked += 1
            if token.rstrip("/") not in tree.whole:
                failures.append((line, token, "no build tree of that name in the Makefile or CMake files"))
            continue
        if token.endswith(FILE_EXTENSIONS) and re.match(r"^\.\w+$", token):
            continue  # a kind of file (".wav"), not a file
        if is_path(token, root_entries):
            checked += 1
            for p in path_candidates(token):
                if not tree.has_path(p):
                    failures.append((line, token, f"no file or folder {p}"))
            continue
        if token.startswith(".") and not token.startswith(("...", "…")):
            checked += 1
            if token not in tree.file_names and token not in tree.whole:
                failures.append((line, token, "no such file or text"))
            continue
        names = names_of(token)
        if names is None:
            continue
        checked += 1
        for name in names:
            parts = [p for p in re.split(r"::|\.", name) if p]
            missing = [p for p in parts if not tree.has_word(p.lstrip("~"))]
            if missing:
                failures.append((line, token, f"no {', '.join(missing)} in the code"))
                continue
            for owner, member in zip(parts, parts[1:]):
                if not tree.has_member(owner, member.lstrip("~")):
                    failures.append((line, token, f"{member} is nothing of {owner}"))
                    break
    return failures, checked


# What the check must refuse and what it must let through, whatever the
# document holds today: names that were once true of this tree or are one
# letter off, and texts of each kind that is no code.
SELF_TEST = [
    ("reversi.MP_ReversiList", False),
    ("GameHost::p_LastIndex", False),
    ("game::gameClock::showRemaining", False),
    ("MainWindow::rebuildRoomLists()", False),
    ("match::Nothing", False),
    ("src/game/nothere.h", False),
    ("tests/<sub>/*.hpp", False),
    ("MP_SeisekiRead/Nothing", False),
    ("-DQVO_NOPE=ON", False),
    ("build/nowhere", False),
    ("MainWindow::rebuildRoomList()", True),
    ("MatchHost::showRemaining", True),
    ("MP_SeisekiRead/Write", True),
    ("src/net/towp_socket.{h,cpp}", True),
    ("tests/<sub>/*.cpp", True),
    ("QVO_CPU_ARCH=native", True),
    ("make test", True),
    ('"TSE"', True),
]


def self_test(root):
    tree = Tree(root)
    doc = "\n".join(f"`{token}`" for token, _ in SELF_TEST) + "\n"
    failures, _ = failures_of(tree, root, doc)
    refused = {token for _, token, _ in failures}
    wrong = [(token, ok) for token, ok in SELF_TEST if (token in refused) == ok]
    for token, ok in wrong:
        print(f"`{token}` was {'refused' if ok else 'let through'}")
    if wrong:
        return 1
    print(f"doc names self-test ok: {len(SELF_TEST)} cases")
    return 0


def check(root, doc_path):
    with open(doc_path, encoding="utf-8") as f:
        doc_text = f.read()
    failures, checked = failures_of(Tree(root), root, doc_text)
    rel = os.path.relpath(doc_path, root)
    for line, token, why in failures:
        print(f"{rel}:{line}: `{token}`: {why}")
    if failures:
        print(f"{len(failures)} back-quoted names of {rel} are not in the tree")
        return 1
    print(f"doc names ok: {checked} back-quoted paths and names of {rel} found")
    return 0


if __name__ == "__main__":
    args = sys.argv[1:]
    testing = "--self-test" in args
    args = [a for a in args if a != "--self-test"]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    if testing:
        sys.exit(self_test(root))
    doc = args[1] if len(args) > 1 else os.path.join(root, "docs", "ARCHITECTURE.md")
    sys.exit(check(root, doc))
