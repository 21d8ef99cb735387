#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright (c) 2026 The KMR4150 Linux software developers
# MIT License (see LICENSE)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: rollout_summary
short_description: Write a fleet run's summary, one line per vehicle
version_added: 1.0.0
description:
  - Writes C(summary.json) into a run's folder, replacing the one an earlier batch of the same
    run wrote, and returns the summary as a table.
  - Each vehicle of the run has the outcome its role recorded (for the firmware role
    C(updated), C(skipped), C(failed) or C(unreachable), in check mode C(would update),
    "would skip (runs the image)" or C(unreachable); for the settings role C(changed),
    C(unchanged) or C(failed), in check mode C(would change) or C(would not change)), with
    the state of its MCU or board and why, or C(not reached).
  - "Meant for the controller (C(delegate_to: localhost), C(run_once))."
author:
  - The KMR4150 Linux software developers
options:
  path:
    description: The run's folder.
    type: path
    required: true
  run:
    description:
      - What the summary says of the run as a whole (its start, check mode, image or profile).
        Its C(stopped), why the run stopped before any vehicle (empty when it did not), becomes
        the summary's C(stopped), null when empty.
    type: dict
    required: true
  vehicles:
    description: Every vehicle of the run, in the inventory's order.
    type: list
    elements: str
    required: true
  outcomes:
    description:
      - The outcome of each vehicle reached, as the roles record it (C(vehicle), C(outcome),
        C(failed), C(reason), C(state), C(reports)). A vehicle of O(vehicles) without one was
        not reached.
    type: list
    elements: dict
    required: true
  state_column:
    description: The heading of the table's state column (C(MCU), C(BOARD)).
    type: str
    default: MCU
extends_documentation_fragment:
  - kmr4150.fleet.controller_reports
'''

EXAMPLES = r'''
- name: Write the run's summary
  kmr4150.fleet.rollout_summary:
    path: "{{ run_dir }}"
    run: {started: "2026-12-15T041500Z", check_mode: false, stopped: ""}
    vehicles: "{{ ansible_play_hosts_all }}"
    outcomes:
      - {vehicle: vehicle1, outcome: updated, failed: false, reason: "runs the image: no",
         state: updated, reports: []}
  delegate_to: localhost
  run_once: true
  register: summary
'''

RETURN = r'''
unfinished:
  description: The vehicles not reached (yet).
  returned: success
  type: list
  elements: str
failed_vehicles:
  description: The vehicles whose outcome failed.
  returned: success
  type: list
  elements: str
table:
  description: The summary as lines of a table, for printing; the reasons are whole.
  returned: success
  type: list
  elements: str
summary:
  description: The summary as written into C(summary.json).
  returned: success
  type: dict
file:
  description: The summary's file.
  returned: success
  type: str
'''

import json
import os
import tempfile

from ansible.module_utils.basic import AnsibleModule

FORMAT = 'kmr4150.fleet rollout summary 2'


def _vehicle_line(vehicle, outcome):
    if outcome is None:
        return dict(vehicle=vehicle, outcome='not reached', failed=False, state='untouched',
                    reason='the run stopped before this vehicle', reports=[])
    return dict(vehicle=vehicle, outcome=outcome.get('outcome', 'failed'),
                failed=bool(outcome.get('failed', True)), state=outcome.get('state', 'unknown'),
                reason=outcome.get('reason', ''), reports=outcome.get('reports', []))


def _table(lines, state_column):
    rows = [('VEHICLE', 'OUTCOME', state_column, 'REASON')]
    rows += [(line['vehicle'], line['outcome'], line['state'], ' '.join(line['reason'].split()))
             for line in lines]
    widths = [max(len(row[i]) for row in rows) for i in range(3)]
    return ['  '.join([row[i].ljust(widths[i]) for i in range(3)] + [row[3]]).rstrip() for row in rows]


def main():
    module = AnsibleModule(
        argument_spec=dict(
            path=dict(type='path', required=True),
            run=dict(type='dict', required=True),
            vehicles=dict(type='list', elements='str', required=True),
            outcomes=dict(type='list', elements='dict', required=True),
            state_column=dict(type='str', default='MCU'),
        ),
    )
    outcomes = dict((o.get('vehicle'), o) for o in module.params['outcomes'])
    strangers = sorted(set(outcomes) - set(module.params['vehicles']), key=str)
    if strangers:
        module.fail_json(msg='outcomes of vehicles not in the run: %s' % ', '.join(map(str, strangers)))
    lines = [_vehicle_line(v, outcomes.get(v)) for v in module.params['vehicles']]
    counts = {}
    for line in lines:
        counts[line['outcome']] = counts.get(line['outcome'], 0) + 1
    run = dict(module.params['run'])
    stopped = run.pop('stopped', '') or None
    summary = dict(format=FORMAT, run=run, stopped=stopped, counts=counts, vehicles=lines)
    table = _table(lines, module.params['state_column'])
    if stopped:
        table.append('Stopped: %s' % stopped)

    path = os.path.join(module.params['path'], 'summary.json')
    try:
        handle, temporary = tempfile.mkstemp(prefix='.summary.', dir=module.params['path'])
        with os.fdopen(handle, 'w') as out:
            json.dump(summary, out, indent=2, sort_keys=True)
            out.write('\n')
    except (IOError, OSError) as error:
        module.fail_json(msg='cannot write the summary into %s: %s' % (module.params['path'], error.strerror))
    module.atomic_move(temporary, path)
    module.exit_json(changed=True, summary=summary, table=table, file=path,
                     unfinished=[line['vehicle'] for line in lines if line['outcome'] == 'not reached'],
                     failed_vehicles=[line['vehicle'] for line in lines if line['failed']])


if __name__ == '__main__':
    main()
