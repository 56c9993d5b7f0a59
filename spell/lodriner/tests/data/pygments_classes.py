#!/usr/bin/env python3
"""Writes, for a Pascal source, one line per source line: 'c' for each character pygments'
Pascal lexer (alias "pascal") puts in a comment, 's' in a string literal, '.' elsewhere.
The source is read as Latin-1 so that columns are bytes."""
import sys
from pygments.lexers import get_lexer_by_name
from pygments.token import Comment, String

source, target = sys.argv[1], sys.argv[2]
text = open(source, encoding="latin-1", newline="").read().replace("\r\n", "\n").replace("\r", "\n")
lexer = get_lexer_by_name("pascal", stripnl=False, ensurenl=False)
out = []
for kind, value in lexer.get_tokens(text):
    code = "c" if kind in Comment else ("s" if kind in String and kind not in String.Char else ".")
    out.append("".join("\n" if ch == "\n" else code for ch in value))
with open(target, "w", encoding="latin-1", newline="\n") as f:
    f.write("".join(out))
