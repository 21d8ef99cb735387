#!/usr/bin/env python3
"""Checks that every link in the tree's Markdown files resolves.

Usage: check_links.py SOURCE_DIR

In every tracked .md file (every .md outside build folders when SOURCE_DIR is no git
checkout), outside fenced code blocks:
  - a link or image [text](target) must name a file or folder that exists, relative to the
    Markdown file, and its #anchor a heading of the target Markdown file (or of the file
    itself for a bare #anchor); http(s) and mailto addresses are not fetched;
  - a code span that starts with one of the tree's top-level folders (`utility/...`,
    `docs/...`) must name a path that exists, from the top of the tree or from the Markdown
    file's folder (ansible/README.md names the collection's own `examples/...`). Braces list
    alternatives ({h,cpp}), and * and <placeholder> stand for any name; paths under build/
    are skipped.
Prints one line per broken link and exits with 1 when there is any.
"""

import glob
import os
import re
import subprocess
import sys

FENCE = re.compile(r"^\s*(```|~~~)")
LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
HEADING = re.compile(r"^\s{0,3}(#{1,6})\s+(.*?)\s*#*\s*$")


def tracked_markdown(top):
    try:
        listed = subprocess.run(["git", "-C", top, "ls-files", "-z", "--", "*.md"],
                                check=True, capture_output=True).stdout.decode()
        return sorted({path for path in listed.split("\0") if path})
    except (OSError, subprocess.CalledProcessError):
        found = []
        for folder, subfolders, files in os.walk(top):
            subfolders[:] = [d for d in subfolders if d != ".git" and not d.startswith("build")]
            found += [os.path.relpath(os.path.join(folder, f), top)
                      for f in files if f.endswith(".md")]
        return sorted(found)


def prose_lines(text):
    """The lines outside fenced code blocks, with their numbers."""
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def slug(heading):
    """The anchor GitHub gives a heading."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link's text only
    text = text.replace("`", "").strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    result = set()
    seen = {}
    with open(path, encoding="utf-8") as markdown:
        for _, line in prose_lines(markdown.read()):
            match = HEADING.match(line)
            if not match:
                continue
            base = slug(match.group(2))
            count = seen.get(base, 0)
            seen[base] = count + 1
            result.add(base if count == 0 else f"{base}-{count}")
    return result


def expansions(pattern):
    """A path with {a,b} alternatives as the paths it stands for."""
    match = re.search(r"\{([^{}]*)\}", pattern)
    if not match:
        return [pattern]
    return [path for choice in match.group(1).split(",")
            for path in expansions(pattern[:match.start()] + choice + pattern[match.end():])]


def exists(top, path):
    pattern = re.sub(r"<[^>]*>", "*", path)
    full = os.path.join(top, pattern)
    return bool(glob.glob(full)) if "*" in pattern else os.path.exists(full)


def check_file(top, relative, top_folders, anchor_cache):
    problems = []
    path = os.path.join(top, relative)
    with open(path, encoding="utf-8") as markdown:
        text = markdown.read()

    def anchors_of(target):
        if target not in anchor_cache:
            anchor_cache[target] = anchors(target)
        return anchor_cache[target]

    for number, line in prose_lines(text):
        spans = list(CODE_SPAN.finditer(line))
        outside = CODE_SPAN.sub(lambda m: " " * len(m.group(0)), line)
        for link in LINK.finditer(outside):
            target = link.group(1)
            if re.match(r"(https?|mailto):", target):
                continue
            file_part, _, anchor = target.partition("#")
            resolved = (os.path.normpath(os.path.join(os.path.dirname(path), file_part))
                        if file_part else path)
            where = f"{relative}:{number}: {target}"
            if not os.path.exists(resolved):
                problems.append(f"{where}: no such file")
            elif anchor and not resolved.endswith(".md"):
                problems.append(f"{where}: an anchor into a file that is not Markdown")
            elif anchor and anchor not in anchors_of(resolved):
                problems.append(f"{where}: no heading with this anchor")
        for span in spans:
            words = span.group(2).strip().split()
            if not words:
                continue
            candidate = re.sub(r":\d+(-\d+)?$", "", words[0].rstrip(".,;"))
            first = candidate.split("/", 1)[0]
            if "/" not in candidate or first not in top_folders or first.startswith("build"):
                continue
            for expanded in expansions(candidate):
                if not exists(top, expanded) and not exists(os.path.dirname(path), expanded):
                    problems.append(f"{relative}:{number}: `{span.group(2)}`: no such path")
                    break
    return problems


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    top = os.path.abspath(sys.argv[1])
    top_folders = {entry for entry in os.listdir(top)
                   if os.path.isdir(os.path.join(top, entry)) and not entry.startswith(".")
                   and not entry.startswith("build")}
    markdown_files = tracked_markdown(top)
    if not markdown_files:
        sys.exit(f"no Markdown files found in {top}")
    problems = []
    anchor_cache = {}
    for relative in markdown_files:
        problems += check_file(top, relative, top_folders, anchor_cache)
    for problem in problems:
        print(problem)
    print(f"{len(markdown_files)} Markdown files checked, {len(problems)} broken links")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
