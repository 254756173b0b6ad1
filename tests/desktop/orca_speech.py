#!/usr/bin/python3
"""What Orca speaks, read from its debug file (orca --debug-file FILE): every line that says
SPEECH OUTPUT holds one utterance in quotes. Only the utterances are read, never the rest of a line,
whose layout changes from one version of Orca to the next.

  orca_speech.py lines FILE                 prints how many lines FILE has now: a mark to read from
  orca_speech.py said FILE MARK             prints each utterance written after the mark, one a line
  orca_speech.py value FILE MARK NAME VALUE succeeds when Orca, presenting the control named NAME
                                            after the mark, spoke VALUE whole (a word of its own) in
                                            the utterance that names it or in the one after; prints
                                            what it heard there. Fails, printing nothing, while NAME
                                            has not been presented with something after it.
"""
import re
import signal
import sys

UTTERANCE = re.compile(r"""SPEECH OUTPUT:\s*(['"])(.*?)\1(?=\s|\{|$|voice=)""")


def lines(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().split("\n")[:-1]


def said(path, mark):
    out = []
    for line in lines(path)[mark:]:
        found = UTTERANCE.search(line)
        if found and found.group(2).strip():
            out.append(found.group(2).strip())
    return out


def words(text):
    return [w.strip(".,;:!?。，") for w in text.split()]


def value(path, mark, name, wanted):
    heard = said(path, mark)
    named = [i for i, u in enumerate(heard) if name in u]
    if not named:
        return 1
    i = named[-1]
    rest = heard[i][heard[i].index(name) + len(name):]
    if i + 1 < len(heard):
        rest += " " + heard[i + 1]
    elif not re.search(r"\d", rest):
        return 1  # the value may still be on its way
    print(rest.strip())
    return 0 if wanted in words(rest) else 2


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # a reader that stops early (grep -q) is no error
    if len(sys.argv) == 3 and sys.argv[1] == "lines":
        print(len(lines(sys.argv[2])))
    elif len(sys.argv) == 4 and sys.argv[1] == "said":
        print("\n".join(said(sys.argv[2], int(sys.argv[3]))))
    elif len(sys.argv) == 6 and sys.argv[1] == "value":
        sys.exit(value(sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]))
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
