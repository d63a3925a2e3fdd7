#!/usr/bin/env python3
"""Every error code a script can meet (1 to 8999 in the message table) is listed in the script
language's page with its exact text, so that a new code cannot be left out of the reference.
    error_codes.py MESSAGES.CPP PAGE"""
import re
import sys


def table(path):
    text = open(path, encoding="utf-8").read()
    rows = re.findall(r'\{(\d+),\s*"((?:[^"\\]|\\.)*)"\}', text)
    # The table's C escapes: \" and \\ and the trigraph guard \?.
    unescape = lambda s: re.sub(r'\\(["\\?])', r"\1", s)
    return {int(code): unescape(msg) for code, msg in rows}


def page_items(path):
    text = open(path, encoding="utf-8").read()
    # ".It CODE" then the text on the next line; "\&" is mdoc's zero-width guard.
    return {int(code): msg.replace("\\&", "") for code, msg in re.findall(r"^\.It (\d+)\n(.*)$", text, flags=re.M)}


def main():
    messages, page = table(sys.argv[1]), page_items(sys.argv[2])
    failures = 0
    for code, msg in sorted(messages.items()):
        if not 1000 <= code <= 8999:
            continue
        if code not in page:
            print(f"FAIL: {code} \"{msg}\" is not listed in {sys.argv[2]}")
            failures += 1
        elif page[code] != msg:
            print(f"FAIL: {code} is listed as \"{page[code]}\", the message is \"{msg}\"")
            failures += 1
    print(f"{len([c for c in messages if 1000 <= c <= 8999])} error codes checked, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
