#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright (c) 2026 The KMR4150 Linux software developers
# MIT License (see LICENSE)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: run_folder
short_description: Make a new folder for one run's reports, never reusing one
version_added: 1.0.0
description:
  - Makes O(parent) if missing, then a new folder in it named O(name). When a folder of that
    name exists (two runs started in the same second), C(-2), C(-3) and so on is added to the
    name, so that an earlier run's reports are never replaced.
  - "Meant for the controller (C(delegate_to: localhost))."
author:
  - The KMR4150 Linux software developers
options:
  parent:
    description:
      - The folder that keeps the runs' folders. A relative path is taken from the module's
        current directory, on the controller the play's folder.
    type: path
    required: true
  name:
    description: The new folder's name, usually the run's start time.
    type: str
    required: true
extends_documentation_fragment:
  - kmr4150.fleet.controller_reports
'''

EXAMPLES = r'''
- name: Make the run's folder
  kmr4150.fleet.run_folder:
    parent: kmr4150-reports
    name: "{{ now(utc=true, fmt='%Y-%m-%dT%H%M%SZ') }}"
  delegate_to: localhost
  register: run
'''

RETURN = r'''
path:
  description: The absolute path of the folder made.
  returned: success
  type: str
  sample: /home/operator/kmr4150-reports/2026-12-15T041500Z
'''

import errno
import os

from ansible.module_utils.basic import AnsibleModule

_MAX_SUFFIX = 1000


def main():
    module = AnsibleModule(
        argument_spec=dict(
            parent=dict(type='path', required=True),
            name=dict(type='str', required=True),
        ),
    )
    parent = os.path.abspath(module.params['parent'])
    name = module.params['name']
    if not name or '/' in name or name in ('.', '..'):
        module.fail_json(msg='the run folder name %r is not a single file name' % name)
    try:
        os.makedirs(parent, mode=0o755, exist_ok=True)
    except OSError as error:
        module.fail_json(msg='cannot make the reports folder %s: %s' % (parent, error.strerror))
    for suffix in range(1, _MAX_SUFFIX + 1):
        path = os.path.join(parent, name if suffix == 1 else '%s-%d' % (name, suffix))
        try:
            os.mkdir(path, 0o755)
        except OSError as error:
            if error.errno == errno.EEXIST:
                continue
            module.fail_json(msg='cannot make the run folder %s: %s' % (path, error.strerror))
        module.exit_json(changed=True, path=path)
    module.fail_json(msg='%s already holds %d runs named %s' % (parent, _MAX_SUFFIX, name))


if __name__ == '__main__':
    main()
