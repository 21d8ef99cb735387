#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright (c) 2026 The KMR4150 Linux software developers
# MIT License (see LICENSE)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: mcu_firmware
short_description: Bring a KMR4150's MCU to a firmware image, unless it runs it already
version_added: 1.0.0
description:
  - Asks the vehicle's MCU with C(kmr4150-mcu-update --json --info IMAGE) whether it runs the
    image. The updater answers C(yes) only with proof (the vehicle's record of its last verified
    update wrote exactly this image and the MCU reports its version text); the vehicle is then
    left alone. On C(no) or C(unknown) the MCU is updated with C(kmr4150-mcu-update --json),
    always with the vehicle's folder of trusted keys (O(key_dir)).
  - With O(verify_by_readback) the skip is decided by C(kmr4150-mcu-update --verify IMAGE)
    instead, which reads the MCU's flash back and compares it with the image.
  - The image on the vehicle must be the one released (O(sha256)); any other file is never
    flashed.
  - In check mode nothing is flashed and the module says what would be done, "would update"
    (with the updater's answer and reason) or "would skip (runs the image)", from the read-only
    C(--info); an MCU that cannot be asked fails the vehicle as C(unreachable) in check mode
    too.
  - Reports C(changed) only when the MCU was touched (in check mode, when it would be). Diff mode
    shows the MCU's version text and image SHA-256 before and the release's after.
author:
  - The KMR4150 Linux software developers
options:
  image:
    description: Path of the image on the vehicle.
    type: path
    required: true
  sha256:
    description:
      - SHA-256 of the released image (lower-case hexadecimal). An image on the vehicle with
        another one is not flashed.
    type: str
    required: true
  command:
    description: The updater, a name on the vehicle's PATH or a path.
    type: str
    default: kmr4150-mcu-update
  device:
    description: Serial device of the MCU; empty for the updater's built-in port.
    type: str
    default: ''
  retries:
    description: Tries again of a failed block (the updater's C(--retries), 0 to 100).
    type: int
    default: 3
  key_dir:
    description:
      - The folder of trusted minisign public keys on the vehicle (the updater's C(--key-dir)),
        given to every update. With any trusted key in it, the updater flashes only an image
        signed by one (its signature beside it as C(.minisig)) and refuses an unsigned one.
    type: path
    required: true
  state_dir:
    description:
      - The vehicle's folder of update history and records (the updater's C(--state-dir));
        empty for the updater's default.
    type: path
    default: ''
  verify_by_readback:
    description:
      - Decide the skip by reading the MCU's flash back (C(--verify IMAGE), exit status 0 when
        it matches, 27 when it differs) rather than by the vehicle's record. Check mode still
        asks only C(--info), which changes nothing on the MCU.
    type: bool
    default: false
notes:
  - The updater's exit statuses and JSON reports are described in kmr4150-mcu-update(1).
extends_documentation_fragment:
  - kmr4150.fleet.vehicle_changes
'''

EXAMPLES = r'''
- name: Update the MCU unless it runs the image
  kmr4150.fleet.mcu_firmware:
    image: /var/lib/kmr4150/mcu-firmware.bin
    sha256: c871d41ad5ed6a2e70b0a02344b8aaf93a65b3369589f1822c8e090f3cdae9e0
    device: /dev/ttyS4
    key_dir: /etc/kmr4150/firmware-keys
  register: firmware
'''

RETURN = r'''
outcome:
  description:
    - C(updated), C(skipped), C(failed) or C(unreachable) (the MCU could not be asked); in
      check mode "would update", "would skip (runs the image)" or C(unreachable).
  returned: always
  type: str
  sample: updated
reason:
  description: Why, in words (the updater's reason for its answer, or its message).
  returned: always
  type: str
mcu_state:
  description:
    - The MCU's state after the module, the updater's C(mcu_state.state) (C(untouched)
      when no update was tried).
  returned: always
  type: str
  sample: updated
info_report:
  description: The updater's C(--info) report, or null when it printed none.
  returned: always
  type: dict
verify_report:
  description: The updater's C(--verify) report, or null when the flash was not read back.
  returned: always
  type: dict
update_report:
  description: The updater's update report, or null when no update was tried.
  returned: always
  type: dict
'''

import hashlib

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.kmr4150.fleet.plugins.module_utils.report import json_report

_READ_CHUNK = 1 << 16
# The updater's exit status of --verify when the flash differs from the image.
_VERIFY_DIFFERS = 27


def _file_sha256(path):
    digest = hashlib.sha256()
    with open(path, 'rb') as image:
        for chunk in iter(lambda: image.read(_READ_CHUNK), b''):
            digest.update(chunk)
    return digest.hexdigest()


def _message(report, stderr, rc):
    result = (report or {}).get('result') or {}
    if result.get('message'):
        return result['message']
    lines = [line for line in stderr.splitlines() if line.strip()]
    return lines[-1] if lines else 'the updater ended with status %d and no message' % rc


def _runs_image(report):
    '''The updater's answer, "yes", "no" or "unknown", and its reason.'''
    answer = report.get('runs_image')
    reason = report.get('runs_image_reason') or ''
    if answer in ('yes', 'no', 'unknown'):
        return answer, reason
    # An updater that answers with a boolean gives no proof: never skip on its word.
    return 'unknown', 'this updater gives no proof of what the MCU runs (answer %r)' % (answer,)


def _diff(info, answer, reason, sha256):
    '''The MCU's version text and image before, the release's after.'''
    mcu = (info or {}).get('mcu') or {}
    image = (info or {}).get('image') or {}
    running = mcu.get('firmware_version')
    proven = sha256 if answer == 'yes' else 'not known (runs the image: %s, %s)' % (answer, reason)
    before = 'version: %s\nimage SHA-256: %s\n' % (
        running if running is not None else '(the MCU did not tell)', proven)
    after = 'version: %s\nimage SHA-256: %s\n' % (image.get('version'), sha256)
    return dict(before=before, after=after, before_header='MCU', after_header='release')


def main():
    module = AnsibleModule(
        argument_spec=dict(
            image=dict(type='path', required=True),
            sha256=dict(type='str', required=True),
            command=dict(type='str', default='kmr4150-mcu-update'),
            device=dict(type='str', default=''),
            retries=dict(type='int', default=3),
            key_dir=dict(type='path', required=True),
            state_dir=dict(type='path', default=''),
            verify_by_readback=dict(type='bool', default=False),
        ),
        supports_check_mode=True,
    )
    params = module.params
    result = dict(changed=False, outcome='failed', reason='', mcu_state='untouched',
                  info_report=None, verify_report=None, update_report=None)

    def finish(outcome, reason, failed=False):
        result.update(outcome=outcome, reason=reason)
        if failed:
            module.fail_json(msg='%s: %s' % (outcome, reason), **result)
        module.exit_json(**result)

    if not params['key_dir']:
        finish('failed', 'no folder of trusted keys (key_dir) is given', failed=True)
    try:
        found = _file_sha256(params['image'])
    except (IOError, OSError) as error:
        finish('failed', 'cannot read the image %s: %s' % (params['image'], error.strerror), failed=True)
    if found != params['sha256'].lower():
        finish('failed', 'the image %s on the vehicle is not the one released (SHA-256 %s, not %s)'
               % (params['image'], found, params['sha256']), failed=True)

    base = [params['command']]
    if params['device']:
        base += ['--device', params['device']]
    if params['state_dir']:
        base += ['--state-dir', params['state_dir']]

    rc, stdout, stderr = module.run_command(base + ['--json', '--info', params['image']])
    info = json_report(stdout)
    result['info_report'] = info
    if rc != 0 or info is None:
        finish('unreachable', _message(info, stderr, rc), failed=True)
    answer, reason = _runs_image(info)
    if module._diff:
        result['diff'] = _diff(info, answer, reason, params['sha256'].lower())

    if module.check_mode:
        if params['verify_by_readback']:
            reason += '; the real run reads the flash back to decide'
        if answer == 'yes':
            finish('would skip (runs the image)', reason)
        result['changed'] = True
        finish('would update', 'runs the image: %s (%s)' % (answer, reason))

    if params['verify_by_readback']:
        rc, stdout, stderr = module.run_command(base + ['--json', '--verify', params['image']])
        verify = json_report(stdout)
        result['verify_report'] = verify
        if rc == 0:
            finish('skipped', 'read back, the flash matches the image')
        if rc != _VERIFY_DIFFERS:
            finish('unreachable', 'the flash could not be read back: %s' % _message(verify, stderr, rc),
                   failed=True)
        answer, reason = 'no', 'read back, the flash differs: %s' % _message(verify, stderr, rc)
    elif answer == 'yes':
        finish('skipped', reason)

    rc, stdout, stderr = module.run_command(
        base + ['--key-dir', params['key_dir'], '--json', '--retries', str(params['retries']),
                params['image']])
    update = json_report(stdout)
    result['update_report'] = update
    state = ((update or {}).get('mcu_state') or {}).get('state')
    # Without a report, the MCU's state is not known: it may have been touched.
    result['mcu_state'] = state or 'unknown'
    result['changed'] = state not in ('untouched', 'unchanged')
    if rc == 0 and update is not None:
        finish('updated', 'runs the image: %s (%s)' % (answer, reason))
    message = _message(update, stderr, rc)
    description = ((update or {}).get('mcu_state') or {}).get('description')
    # The updater's message may give the MCU's state already.
    if description and description not in message:
        message = '%s; %s' % (message, description)
    finish('failed', message, failed=True)


if __name__ == '__main__':
    main()
