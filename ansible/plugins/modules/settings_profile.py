#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright (c) 2026 The KMR4150 Linux software developers
# MIT License (see LICENSE)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: settings_profile
short_description: Apply a settings profile to a KMR4150 board
version_added: 1.0.0
description:
  - Applies a profile made by C(kmr4150-settings dump) with C(kmr4150-settings apply --json),
    which checks the whole profile first, writes only the settings that differ and reads each
    back.
  - The profile is handed to the command in memory, so that check mode writes nothing on the
    vehicle, not even the profile.
  - Reports C(changed) only when a setting on the board changed; diff mode shows each
    setting's value on the board and in the profile.
  - Returns, for a fleet run's summary, the vehicle's outcome, the state of its board and why.
author:
  - The KMR4150 Linux software developers
options:
  profile:
    description: The profile, as C(kmr4150-settings dump) writes it.
    type: dict
    required: true
  command:
    description: C(kmr4150-settings), a name on the vehicle's PATH or a path.
    type: str
    default: kmr4150-settings
  save:
    description: Save the settings into the MCU's flash when any changed (C(--save)).
    type: bool
    default: true
notes:
  - Needs Linux (the profile is passed through a memory file).
  - The exit statuses are described in kmr4150-settings(1).
extends_documentation_fragment:
  - kmr4150.fleet.vehicle_changes
'''

EXAMPLES = r'''
- name: Apply the fleet's settings
  kmr4150.fleet.settings_profile:
    profile: "{{ lookup('ansible.builtin.file', 'fleet.json') | from_json }}"
    save: true
'''

RETURN = r'''
outcome:
  description:
    - C(changed), C(unchanged) or C(failed); in check mode "would change" or "would not change".
  returned: always
  type: str
  sample: changed
board_state:
  description:
    - The board's state, C(untouched) (nothing written), C(written) (not saved),
      C(saved) (saved into the MCU's flash), C(partly_written) (the command failed after
      writing some settings) or C(unknown) (it failed without a report).
  returned: always
  type: str
  sample: saved
reason:
  description: Why, in words (the settings written, or the command's message).
  returned: always
  type: str
changes:
  description: Each setting that differed, with its C(old) and C(new) value and C(written).
  returned: when the command printed its report
  type: list
  elements: dict
  sample: [{"setting": "apn", "old": "internet", "new": "fleet", "written": true}]
saved:
  description: Whether the settings were saved into the MCU's flash.
  returned: when the command printed its report
  type: bool
report:
  description: The command's whole JSON report.
  returned: when the command printed its report
  type: dict
'''

import json
import os

from ansible.module_utils.basic import AnsibleModule
from ansible.module_utils.common.text.converters import to_bytes
from ansible_collections.kmr4150.fleet.plugins.module_utils.report import json_report


def _diff(changes):
    before = ''.join('%s: %s\n' % (c['setting'], json.dumps(c['old'])) for c in changes)
    after = ''.join('%s: %s\n' % (c['setting'], json.dumps(c['new'])) for c in changes)
    return dict(before=before, after=after, before_header='board', after_header='profile')


def main():
    module = AnsibleModule(
        argument_spec=dict(
            profile=dict(type='dict', required=True),
            command=dict(type='str', default='kmr4150-settings'),
            save=dict(type='bool', default=True),
        ),
        supports_check_mode=True,
    )
    if not hasattr(os, 'memfd_create'):
        module.fail_json(msg='this module needs Linux and Python 3.8 or later on the vehicle')

    memory = os.memfd_create('kmr4150-settings-profile')
    try:
        os.write(memory, to_bytes(json.dumps(module.params['profile'])))
        # The command reads the profile through the descriptor's link, which leads to a
        # regular file in memory.
        argv = [module.params['command'], 'apply', '/dev/fd/%d' % memory, '--json']
        if module.check_mode:
            argv.append('--check')
        rc, stdout, stderr = module.run_command(argv, pass_fds=(memory,))
        applied = json_report(stdout)
        # Saving writes the flash whenever it is asked for, so it is asked for only once a
        # setting changed: a vehicle that already matches stays unchanged.
        if not module.check_mode and module.params['save'] and rc == 0 and \
                (applied or {}).get('changed'):
            rc, stdout, stderr = module.run_command(argv + ['--save'], pass_fds=(memory,))
    finally:
        os.close(memory)

    report = json_report(stdout)
    result = dict(changed=False, outcome='failed', board_state='unknown', reason='')
    written = []
    if applied is not None:
        # The changes are the first run's; a save after it finds the board matching.
        changes = applied.get('changes', [])
        written = ((report or applied).get('failure') or {}).get('already_written', [])
        result.update(report=report or applied, changes=changes,
                      saved=(report or {}).get('saved', False),
                      changed=bool(applied.get('changed')) or bool(written))
        if module._diff and changes:
            result['diff'] = _diff(changes)
    if rc != 0:
        failure = ((report or {}).get('failure') or {}).get('message')
        problems = (report or {}).get('problems')
        lines = [line for line in stderr.splitlines() if line.strip()]
        message = failure or ('; '.join(problems) if problems else None) or \
            (lines[-1] if lines else 'status %d and no message' % rc)
        if applied is not None:
            # A failed save leaves the settings written; a failed apply those it wrote.
            result['board_state'] = 'written' if applied.get('changed') else \
                'partly_written' if written else 'untouched'
        result['reason'] = message
        module.fail_json(msg='%s apply failed (status %d): %s' % (module.params['command'], rc, message),
                         rc=rc, stderr=stderr, **result)
    names = ', '.join(c['setting'] for c in result.get('changes', []))
    if module.check_mode:
        result.update(outcome='would change' if result['changed'] else 'would not change',
                      board_state='untouched',
                      reason='would write ' + names if result['changed'] else 'the board matches the profile')
    elif result['changed']:
        result.update(outcome='changed', board_state='saved' if result['saved'] else 'written',
                      reason='wrote ' + names + ('; saved' if result['saved'] else ''))
    else:
        result.update(outcome='unchanged', board_state='untouched', reason='the board matches the profile')
    module.exit_json(**result)


if __name__ == '__main__':
    main()
