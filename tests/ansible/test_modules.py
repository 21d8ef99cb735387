"""The collection's modules run as Ansible runs them (arguments in a file, one JSON result on
standard output), each against a stand-in for the command it drives.

    python3 test_modules.py MODULES_FOLDER   (the collection's plugins/modules)
"""
import hashlib
import json
import os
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
        with tempfile.TemporaryDirectory() as run:
            outcomes = [
                {'vehicle': 'v1', 'outcome': 'updated', 'reason': 'runs the image: no',
                 'mcu_state': 'updated', 'reports': ['v1-update.json']},
                {'vehicle': 'v2', 'outcome': 'failed', 'reason': 'the serial line hung up',
                 'mcu_state': 'partly_written', 'reports': []},
            ]
            result = run_module('rollout_summary', {'path': run, 'run': {'started': 'now'},
                                                    'vehicles': ['v1', 'v2', 'v3'],
                                                    'outcomes': outcomes})
            with open(os.path.join(run, 'summary.json')) as written:
                summary = json.load(written)
            self.assertEqual(summary, result['summary'])
            self.assertEqual([(v['vehicle'], v['outcome'], v['mcu_state']) for v in summary['vehicles']],
                             [('v1', 'updated', 'updated'), ('v2', 'failed', 'partly_written'),
                              ('v3', 'not reached', 'untouched')])
            self.assertEqual(summary['counts'], {'updated': 1, 'failed': 1, 'not reached': 1})
            self.assertEqual(result['unfinished'], ['v3'])
            self.assertEqual(len(result['table']), 4)
            self.assertRegex(result['table'][2], r'^v2 +failed +partly_written +the serial line hung up$')

    def test_an_outcome_of_a_vehicle_outside_the_run_is_refused(self):
        with tempfile.TemporaryDirectory() as run:
            result = run_module('rollout_summary', {
                'path': run, 'run': {}, 'vehicles': ['v1'],
                'outcomes': [{'vehicle': 'v9', 'outcome': 'updated'}]})
            self.assertTrue(result.get('failed'), result)
            self.assertEqual(os.listdir(run), [])


# A stand-in for kmr4150-mcu-update: answers --info with $INFO (a JSON file) and status
# $INFO_STATUS, an update with $UPDATE and $UPDATE_STATUS, and logs every call.
FAKE_UPDATER = textwrap.dedent('''\
    #!/bin/sh
    echo "$*" >> "$CALLS"
    case " $* " in
      *" --info "*) cat "$INFO"; exit "$INFO_STATUS" ;;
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

    def run_firmware(self, info, update=None, info_status=0, update_status=0, check_mode=False,
                     sha256=None):
        if os.path.exists(self.path('calls')):
            os.unlink(self.path('calls'))
        for name, report in (('info.json', info), ('update.json', update)):
            with open(self.path(name), 'w') as out:
                out.write(report if isinstance(report, str) else json.dumps(report))
        updater = self.path('updater-call')
        write_script(updater, '#!/bin/sh\nCALLS=%s INFO=%s INFO_STATUS=%d UPDATE=%s UPDATE_STATUS=%d exec %s "$@"\n' % (
            self.path('calls'), self.path('info.json'), info_status, self.path('update.json'),
            update_status, self.path('updater')))
        result = run_module('mcu_firmware', {
            'image': self.image, 'sha256': sha256 or self.sha256, 'command': updater,
            'device': '/dev/pts/9', 'key_dir': self.path('keys'), 'state_dir': self.path('state')},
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
            ('no', True, 'would update', False, False),
            ('unknown', True, 'would update', False, False),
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

    def test_a_failed_update_reports_the_mcu_state(self):
        cases = [
            # update status, mcu_state, changed
            (10, 'partly_written', True),
            (4, 'untouched', False),
            (20, 'unchanged', False),
        ]
        for status, state, changed in cases:
            with self.subTest(state=state):
                result = self.run_firmware({'runs_image': 'no', 'runs_image_reason': 'older'},
                                           self.update_report(status, state), update_status=status)
                self.assertTrue(result.get('failed'), result)
                self.assertEqual((result['outcome'], result['mcu_state'], result['changed']),
                                 ('failed', state, changed))
                self.assertIn('status %d; the MCU is %s' % (status, state), result['msg'])

    def test_an_update_without_a_report_may_have_touched_the_mcu(self):
        result = self.run_firmware({'runs_image': 'no'}, '', update_status=143)
        self.assertTrue(result.get('failed'), result)
        self.assertEqual((result['mcu_state'], result['changed']), ('unknown', True))

    def test_no_answer_fails_but_only_cannot_tell_in_check_mode(self):
        for check_mode, failed, outcome in ((False, True, 'failed'), (True, False, 'cannot tell')):
            with self.subTest(check_mode=check_mode):
                result = self.run_firmware({'result': {'message': 'no answer from the MCU'}},
                                           info_status=4, check_mode=check_mode)
                self.assertEqual(bool(result.get('failed')), failed, result)
                self.assertEqual(result['outcome'], outcome)
                self.assertIn('no answer from the MCU', result['reason'])
                self.assertEqual(len(result['calls']), 1)

    def test_an_image_other_than_the_released_one_is_never_flashed(self):
        for check_mode, failed, outcome in ((False, True, 'failed'), (True, False, 'cannot tell')):
            with self.subTest(check_mode=check_mode):
                result = self.run_firmware({'runs_image': 'no'}, self.update_report(0, 'updated'),
                                           check_mode=check_mode, sha256='0' * 64)
                self.assertEqual(bool(result.get('failed')), failed, result)
                self.assertEqual(result['outcome'], outcome)
                self.assertEqual(result['calls'], [])

    def test_check_mode_without_the_image_on_the_vehicle_cannot_tell(self):
        os.unlink(self.image)
        result = self.run_firmware({'runs_image': 'yes'}, check_mode=True)
        self.assertFalse(result.get('failed'), result)
        self.assertEqual(result['outcome'], 'cannot tell')
        self.assertIn('check mode copies nothing', result['reason'])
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
            ({'changed': True, 'changes': [change]}, False, True, True, [[], ['--save']]),
            ({'changed': False, 'changes': []}, False, True, False, [[]]),
            ({'changed': True, 'changes': [change]}, True, True, True, [['--check']]),
            ({'changed': False, 'changes': []}, False, False, False, [[]]),
        ]
        for report, check_mode, save, changed, options in cases:
            with self.subTest(report=report, check_mode=check_mode, save=save):
                result = self.apply(report, check_mode=check_mode, save=save)
                self.assertFalse(result.get('failed'), result)
                self.assertEqual(result['changed'], changed)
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
