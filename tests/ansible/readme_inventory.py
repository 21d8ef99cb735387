"""The collection's README shows the example inventory of simulated vehicles file by file; each
copy must be the file the rehearsal runs on, and each file of the inventory must be shown.

    python3 readme_inventory.py README EXAMPLE_FOLDER
"""
import os
import re
import sys

# The profile is named in the README, not shown: it is a dump of the board, not configuration.
NOT_SHOWN = {'fleet.json'}
# "`examples/simulated-fleet/NAME`:", a blank line, then a fenced block.
SHOWN = re.compile(r'^`examples/simulated-fleet/([^`]+)`:\n\n```[a-z]*\n(.*?)^```$', re.M | re.S)


def main(readme_path, folder):
    with open(readme_path) as readme:
        shown = SHOWN.findall(readme.read())
    problems = []
    names = [name for name, _ in shown]
    for name in sorted(set(n for n in names if names.count(n) > 1)):
        problems.append('%s is shown more than once' % name)
    files = set()
    for root, _, found in os.walk(folder):
        files.update(os.path.relpath(os.path.join(root, f), folder) for f in found)
    for name in sorted(files - NOT_SHOWN - set(names)):
        problems.append('%s is not shown' % name)
    for name, text in shown:
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            problems.append('%s is shown but is no file of %s' % (name, folder))
            continue
        with open(path) as example:
            if example.read() != text:
                problems.append('%s differs from its copy in %s' % (name, readme_path))
    for problem in problems:
        print('readme_inventory: ' + problem, file=sys.stderr)
    if not shown:
        print('readme_inventory: %s shows no file of the inventory' % readme_path, file=sys.stderr)
        return 1
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
