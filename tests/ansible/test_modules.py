"""The collection's modules run as Ansible runs them (arguments in a file, one JSON result on
standard output), each against a stand-in for the command it drives.

    python3 test_modules.py MODULES_FOLDER   (the collection's plugins/modules)
"""
import hashlib
import json
import os
import re
import stat
import subprocess
import sys
import tempfile
import textwrap
import unittest

MODULES = None
# A folder holding the source tree's collection as ansible_collections/kmr4150/fleet: the
# modules import the collection's module_utils from there, as from an installed collection.
COLLECTIONS = None


def run_module(name, args, check_mode=False):
    """Runs module `name` with `args`; returns its result."""
    with tempfile.NamedTemporaryFile('w', suffix='.json', delete=False) as handle:
        json.dump({'ANSIBLE_MODULE_ARGS': dict(args, _ansible_check_mode=check_mode)}, handle)
    # No bytecode: it would land in the source tree, through the link.
    environment = dict(os.environ, PYTHONPATH=COLLECTIONS, PYTHONDONTWRITEBYTECODE='1')
    try:
        done = subprocess.run([sys.executable, os.path.join(MODULES, name + '.py'), handle.name],
                              capture_output=True, text=True, timeout=60, env=environment)
    finally:
        os.unlink(handle.name)
    try:
        return json.loads(done.stdout)
    except ValueError:
        raise AssertionError('%s printed no result: %s %s' % (name, done.stdout, done.stderr))


def write_script(path, text):
    with open(path, 'w') as script:
        script.write(text)
    os.chmod(path, stat.S_IRWXU)


class RunFolderTest(unittest.TestCase):
    def test_a_run_never_takes_an_earlier_runs_folder(self):
        with tempfile.TemporaryDirectory() as parent:
            reports = os.path.join(parent, 'reports')
            first = run_module('run_folder', {'parent': reports, 'name': '2026-12-15T041500Z'})
            with open(os.path.join(first['path'], 'summary.json'), 'w') as kept:
                kept.write('first run')
            second = run_module('run_folder', {'parent': reports, 'name': '2026-12-15T041500Z'})
            third = run_module('run_folder', {'parent': reports, 'name': '2026-12-15T041500Z'})
            self.assertEqual(first['path'], os.path.join(reports, '2026-12-15T041500Z'))
            self.assertEqual(second['path'], first['path'] + '-2')
            self.assertEqual(third['path'], first['path'] + '-3')
            self.assertEqual(os.listdir(second['path']), [])
            with open(os.path.join(first['path'], 'summary.json')) as kept:
                self.assertEqual(kept.read(), 'first run')

    def test_a_name_that_is_no_single_file_name_is_refused(self):
        with tempfile.TemporaryDirectory() as parent:
            for name in ('a/b', '..', '.'):
                with self.subTest(name=name):
                    result = run_module('run_folder', {'parent': parent, 'name': name})
                    self.assertTrue(result.get('failed'), result)
            self.assertEqual(os.listdir(parent), [])


class RolloutSummaryTest(unittest.TestCase):
    def test_vehicles_without_an_outcome_are_not_reached(self):
        long_reason = 'Writing failed: the serial line hung up (Input/output error): ' + 'x' * 150
        with tempfile.TemporaryDirectory() as run:
            outcomes = [
                {'vehicle': 'v1', 'outcome': 'updated', 'failed': False, 'reason': 'runs the image: no',
                 'state': 'updated', 'reports': ['v1-update.json']},
                {'vehicle': 'v2', 'outcome': 'failed', 'failed': True, 'reason': long_reason,
                 'state': 'partly_written', 'reports': []},
            ]
            result = run_module('rollout_summary', {
                'path': run, 'run': {'started': 'now', 'image': {'size': 70000}, 'stopped': ''},
                'vehicles': ['v1', 'v2', 'v3'], 'outcomes': outcomes})
            with open(os.path.join(run, 'summary.json')) as written:
                summary = json.load(written)
            self.assertEqual(summary, result['summary'])
            self.assertEqual([(v['vehicle'], v['outcome'], v['state']) for v in summary['vehicles']],
                             [('v1', 'updated', 'updated'), ('v2', 'failed', 'partly_written'),
                              ('v3', 'not reached', 'untouched')])
            self.assertEqual(summary['counts'], {'updated': 1, 'failed': 1, 'not reached': 1})
            # One field says whether the run stopped; the size stays a number.
            self.assertIsNone(summary['stopped'])
            self.assertEqual(summary['run'], {'started': 'now', 'image': {'size': 70000}})
            self.assertEqual(result['unfinished'], ['v3'])
            self.assertEqual(result['failed_vehicles'], ['v2'])
            self.assertEqual(len(result['table']), 4)
            self.assertRegex(result['table'][0], r'^VEHICLE +OUTCOME +MCU +REASON$')
            self.assertRegex(result['table'][2], r'^v2 +failed +partly_written +%s$' % re.escape(long_reason))

    def test_a_stopped_run_says_why_once(self):
        with tempfile.TemporaryDirectory() as run:
            result = run_module('rollout_summary', {
                'path': run, 'run': {'stopped': 'the image has no good signature'},
                'vehicles': ['v1'], 'outcomes': [], 'state_column': 'BOARD'})
            self.assertEqual(result['summary']['stopped'], 'the image has no good signature')
            self.assertNotIn('stopped', result['summary']['run'])
            self.assertRegex(result['table'][0], r'^VEHICLE +OUTCOME +BOARD +REASON$')
            self.assertEqual(result['table'][-1], 'Stopped: the image has no good signature')

    def test_an_outcome_of_a_vehicle_outside_the_run_is_refused(self):
        with tempfile.TemporaryDirectory() as run:
            result = run_module('rollout_summary', {
                'path': run, 'run': {}, 'vehicles': ['v1'],
                'outcomes': [{'vehicle': 'v9', 'outcome': 'updated'}]})
            self.assertTrue(result.get('failed'), result)
            self.assertEqual(os.listdir(run), [])


# A stand-in for kmr4150-mcu-update: answers --info with $INFO (a JSON file) and status
# $INFO_STATUS, --verify with $VERIFY_STATUS, an update with $UPDATE and $UPDATE_STATUS, and
# logs every call.
FAKE_UPDATER = textwrap.dedent('''\
    #!/bin/sh
    echo "$*" >> "$CALLS"
    case " $* " in
      *" --info "*) cat "$INFO"; exit "$INFO_STATUS" ;;
      *" --verify "*) echo '{"result": {"message": "verify said '$VERIFY_STATUS'"}}'; exit "$VERIFY_STATUS" ;;
    esac
    cat "$UPDATE"
    exit "$UPDATE_STATUS"
    ''')


class McuFirmwareTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.image = self.path('image.bin')
        with open(self.image, 'wb') as image:
            image.write(b'\x5a' * 70000)
        with open(self.image, 'rb') as image:
            self.sha256 = hashlib.sha256(image.read()).hexdigest()
        write_script(self.path('updater'), FAKE_UPDATER)

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def run_firmware(self, info, update=None, info_status=0, update_status=0, verify_status=None,
                     check_mode=False, sha256=None, diff=False):
        if os.path.exists(self.path('calls')):
            os.unlink(self.path('calls'))
        for name, report in (('info.json', info), ('update.json', update)):
            with open(self.path(name), 'w') as out:
                out.write(report if isinstance(report, str) else json.dumps(report))
        updater = self.path('updater-call')
        write_script(updater, '#!/bin/sh\nCALLS=%s INFO=%s INFO_STATUS=%d UPDATE=%s UPDATE_STATUS=%d '
                     'VERIFY_STATUS=%d exec %s "$@"\n' % (
                         self.path('calls'), self.path('info.json'), info_status, self.path('update.json'),
                         update_status, verify_status or 0, self.path('updater')))
        result = run_module('mcu_firmware', {
            'image': self.image, 'sha256': sha256 or self.sha256, 'command': updater,
            'device': '/dev/pts/9', 'key_dir': self.path('keys'), 'state_dir': self.path('state'),
            'verify_by_readback': verify_status is not None, '_ansible_diff': diff},
            check_mode=check_mode)
        try:
            with open(self.path('calls')) as calls:
                result['calls'] = calls.read().splitlines()
        except IOError:
            result['calls'] = []
        return result

    @staticmethod
    def update_report(status, state):
        return {'result': {'status': status, 'message': 'status %d' % status},
                'mcu_state': {'state': state, 'description': 'the MCU is %s' % state}}

    def test_the_answer_decides_between_skip_and_update(self):
        updated = self.update_report(0, 'updated')
        cases = [
            # runs_image, check mode, outcome, changed, update tried
            ('yes', False, 'skipped', False, False),
            ('no', False, 'updated', True, True),
            ('unknown', False, 'updated', True, True),
            (True, False, 'updated', True, True),  # a boolean is no proof
            ('yes', True, 'would skip (runs the image)', False, False),
            ('no', True, 'would update', True, False),
            ('unknown', True, 'would update', True, False),
        ]
        for answer, check_mode, outcome, changed, tried in cases:
            with self.subTest(answer=answer, check_mode=check_mode):
                result = self.run_firmware({'runs_image': answer, 'runs_image_reason': 'because'},
                                           updated, check_mode=check_mode)
                self.assertFalse(result.get('failed'), result)
                self.assertEqual(result['outcome'], outcome)
                self.assertEqual(result['changed'], changed)
                self.assertEqual(len(result['calls']), 2 if tried else 1, result['calls'])
                self.assertIn('--info', result['calls'][0])
                self.assertNotIn('--key-dir', result['calls'][0])
                if tried:
                    self.assertIn('--key-dir %s' % self.path('keys'), result['calls'][1])
                    self.assertIn('--state-dir %s' % self.path('state'), result['calls'][1])
                    self.assertEqual(result['update_report'], updated)

    def test_the_read_back_decides_when_asked(self):
        updated = self.update_report(0, 'updated')
        cases = [
            # runs_image, --verify status, outcome, failed, the calls' commands
            ('yes', 0, 'skipped', False, ['--info', '--verify']),
            ('no', 0, 'skipped', False, ['--info', '--verify']),
            ('yes', 27, 'updated', False, ['--info', '--verify', 'update']),
            ('yes', 4, 'unreachable', True, ['--info', '--verify']),
        ]
        for answer, verify_status, outcome, failed, commands in cases:
            with self.subTest(answer=answer, verify_status=verify_status):
                result = self.run_firmware({'runs_image': answer, 'runs_image_reason': 'because'},
                                           updated, verify_status=verify_status)
                self.assertEqual(bool(result.get('failed')), failed, result)
                self.assertEqual(result['outcome'], outcome)
                self.assertEqual([next((c for c in ('--info', '--verify') if c in call.split()), 'update')
                                  for call in result['calls']], commands)
        # Check mode never reads the flash back: it changes the MCU's mode.
        result = self.run_firmware({'runs_image': 'yes', 'runs_image_reason': 'because'},
                                   verify_status=27, check_mode=True)
        self.assertEqual((result['outcome'], len(result['calls'])), ('would skip (runs the image)', 1))

    def test_diff_shows_the_mcu_before_and_the_release_after(self):
        info = {'runs_image': 'no', 'runs_image_reason': 'the MCU is in update mode',
                'mcu': {'firmware_version': 'V2.3.0  '}, 'image': {'version': 'V2.4.0  '}}
        for check_mode in (False, True):
            with self.subTest(check_mode=check_mode):
                result = self.run_firmware(info, self.update_report(0, 'updated'),
                                           check_mode=check_mode, diff=True)
                self.assertEqual(result['diff']['before'],
                                 'version: V2.3.0  \nimage SHA-256: not known (runs the image: no, '
                                 'the MCU is in update mode)\n')
                self.assertEqual(result['diff']['after'],
                                 'version: V2.4.0  \nimage SHA-256: %s\n' % self.sha256)

    def test_a_failed_update_reports_the_mcu_state_once(self):
        cases = [
            # update status, mcu_state, changed, the updater's message
            (10, 'partly_written', True, 'status 10'),
            (4, 'untouched', False, 'status 4'),
            (20, 'untouched', False, 'not signed; the MCU is untouched'),
        ]
        for status, state, changed, message in cases:
            with self.subTest(state=state):
                report = self.update_report(status, state)
                report['result']['message'] = message
                result = self.run_firmware({'runs_image': 'no', 'runs_image_reason': 'older'},
                                           report, update_status=status)
                self.assertTrue(result.get('failed'), result)
                self.assertEqual((result['outcome'], result['mcu_state'], result['changed']),
                                 ('failed', state, changed))
                self.assertEqual(result['reason'].count('the MCU is %s' % state), 1, result['reason'])

    def test_an_update_without_a_report_may_have_touched_the_mcu(self):
        result = self.run_firmware({'runs_image': 'no'}, '', update_status=143)
        self.assertTrue(result.get('failed'), result)
        self.assertEqual((result['mcu_state'], result['changed']), ('unknown', True))

    def test_an_mcu_that_cannot_be_asked_is_unreachable_in_check_mode_too(self):
        for check_mode in (False, True):
            with self.subTest(check_mode=check_mode):
                result = self.run_firmware({'result': {'message': 'cannot open /dev/pts/9'}},
                                           info_status=4, check_mode=check_mode)
                self.assertTrue(result.get('failed'), result)
                self.assertEqual(result['outcome'], 'unreachable')
                self.assertEqual(result['msg'], 'unreachable: cannot open /dev/pts/9')
                self.assertEqual(len(result['calls']), 1)

    def test_an_image_other_than_the_released_one_is_never_flashed(self):
        for check_mode in (False, True):
            with self.subTest(check_mode=check_mode):
                result = self.run_firmware({'runs_image': 'no'}, self.update_report(0, 'updated'),
                                           check_mode=check_mode, sha256='0' * 64)
                self.assertTrue(result.get('failed'), result)
                self.assertEqual(result['outcome'], 'failed')
                self.assertEqual(result['calls'], [])


# A stand-in for kmr4150-settings apply: prints $REPORT, exits $STATUS, and keeps a copy of
# the profile it was given and how it was given it.
FAKE_SETTINGS = textwrap.dedent('''\
    #!/bin/sh
    echo "$*" >> "$CALLS"
    cat "$2" > "$PROFILE_SEEN"
    cat "$REPORT"
    exit "$STATUS"
    ''')


class SettingsProfileTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        write_script(self.path('settings'), FAKE_SETTINGS)

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def apply(self, report, status=0, check_mode=False, save=True):
        with open(self.path('report.json'), 'w') as out:
            json.dump(report, out)
        command = self.path('settings-call')
        write_script(command, '#!/bin/sh\nCALLS=%s PROFILE_SEEN=%s REPORT=%s STATUS=%d exec %s "$@"\n' % (
            self.path('calls'), self.path('seen.json'), self.path('report.json'), status,
            self.path('settings')))
        profile = {'format': 'kmr4150-settings 1', 'settings': {'apn': 'fleet'}}
        result = run_module('settings_profile', {'profile': profile, 'command': command, 'save': save,
                                                 '_ansible_diff': True}, check_mode=check_mode)
        with open(self.path('calls')) as calls:
            result['calls'] = [line.split() for line in calls.read().splitlines()]
        os.remove(self.path('calls'))
        with open(self.path('seen.json')) as seen:
            self.assertEqual(json.load(seen), profile)
        return result

    def test_changed_only_when_the_board_changed(self):
        change = {'setting': 'apn', 'old': 'internet', 'new': 'fleet', 'written': True}
        cases = [
            # report, check mode, save, changed, the options of each call
            # (the stand-in's report says saved to the save as well)
            ({'changed': True, 'changes': [change], 'saved': True}, False, True, True, [[], ['--save']]),
            ({'changed': False, 'changes': []}, False, True, False, [[]]),
            ({'changed': True, 'changes': [change]}, True, True, True, [['--check']]),
            ({'changed': False, 'changes': []}, False, False, False, [[]]),
        ]
        outcomes = [('changed', 'saved', 'wrote apn; saved'),
                    ('unchanged', 'untouched', 'the board matches the profile'),
                    ('would change', 'untouched', 'would write apn'),
                    ('unchanged', 'untouched', 'the board matches the profile')]
        for (report, check_mode, save, changed, options), outcome in zip(cases, outcomes):
            with self.subTest(report=report, check_mode=check_mode, save=save):
                result = self.apply(report, check_mode=check_mode, save=save)
                self.assertFalse(result.get('failed'), result)
                self.assertEqual(result['changed'], changed)
                self.assertEqual((result['outcome'], result['board_state'], result['reason']), outcome)
                self.assertEqual([call[2:] for call in result['calls']],
                                 [['--json'] + option for option in options])
                self.assertTrue(all(call[1].startswith('/dev/fd/') for call in result['calls']))
                if changed:
                    self.assertEqual(result['diff']['after'], 'apn: "fleet"\n')
                    self.assertEqual(result['diff']['before'], 'apn: "internet"\n')

    def test_a_failure_part_way_counts_what_was_written(self):
        report = {'changed': False, 'changes': [],
                  'failure': {'message': 'SetAPN failed', 'already_written': ['watchdog']}}
        result = self.apply(report, status=1)
        self.assertTrue(result.get('failed'), result)
        self.assertTrue(result['changed'])
        self.assertIn('SetAPN failed', result['msg'])
        self.assertEqual((result['outcome'], result['board_state'], result['reason']),
                         ('failed', 'partly_written', 'SetAPN failed'))

    def test_a_refused_profile_names_its_problems(self):
        result = self.apply({'changed': False, 'changes': [], 'problems': ['settings.apn: too long']},
                            status=2)
        self.assertTrue(result.get('failed'), result)
        self.assertFalse(result['changed'])
        self.assertIn('settings.apn: too long', result['msg'])


if __name__ == '__main__':
    MODULES = os.path.abspath(sys.argv.pop(1))
    with tempfile.TemporaryDirectory() as COLLECTIONS:
        os.makedirs(os.path.join(COLLECTIONS, 'ansible_collections', 'kmr4150'))
        os.symlink(os.path.dirname(os.path.dirname(MODULES)),
                   os.path.join(COLLECTIONS, 'ansible_collections', 'kmr4150', 'fleet'))
        unittest.main()
