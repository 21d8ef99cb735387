# -*- coding: utf-8 -*-
# Copyright (c) 2026 The KMR4150 Linux software developers
# MIT License (see LICENSE)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import difflib
import re

from ansible.errors import AnsibleError, AnsibleFileNotFound
from ansible.module_utils.common.collections import is_sequence
from ansible.module_utils.common.text.converters import to_native
from ansible.module_utils.six import string_types
from ansible.parsing.yaml.objects import AnsibleMapping
from ansible.plugins.action import ActionBase

_PERCENT = re.compile(r'^([0-9]+)%$')


def _kind(value):
    if isinstance(value, bool):
        return 'a boolean'
    if isinstance(value, (int, float)):
        return 'a number'
    if isinstance(value, dict):
        return 'a dictionary'
    if is_sequence(value):
        return 'a list'
    if value is None:
        return 'null'
    if isinstance(value, string_types):
        return 'a string'
    return 'a %s' % type(value).__name__


def _whole_number(value):
    """The value as a whole number (Ansible takes "3" for 3), or None."""
    if isinstance(value, bool):
        return None
    if isinstance(value, int):
        return value
    if isinstance(value, string_types) and re.match(r'^-?[0-9]+$', value.strip()):
        return int(value)
    return None


def _batch_problem(batch):
    """Why a batch size (a play's serial: a number of vehicles or a percentage) is refused."""
    number = _whole_number(batch)
    if number is not None:
        return None if number >= 1 else 'a batch of %d vehicles' % number
    percent = _PERCENT.match(batch) if isinstance(batch, string_types) else None
    if percent and 1 <= int(percent.group(1)) <= 100:
        return None
    return 'the batch %r is neither a number of vehicles (1 or more) nor a percentage (1%% to 100%%)' % (batch,)


class ActionModule(ActionBase):
    """Checks a role's variables as the operator set them; see the module role_variables."""

    TRANSFERS_FILES = False
    _VALID_ARGS = frozenset(('role', 'argument_specs', 'prefix', 'ranges', 'batches', 'files', 'hosts'))

    def _options(self, path):
        try:
            specs = self._loader.load_from_file(path)
            return specs['argument_specs']['main']['options']
        except (AnsibleError, KeyError, TypeError) as error:
            raise AnsibleError('cannot read the options of %s: %s' % (path, to_native(error)))

    def _problems(self, variables, options, args):
        """What is wrong with one vehicle's variables: a list of messages."""
        problems = []
        prefix = args['prefix']
        ranges = args.get('ranges') or {}
        batches = args.get('batches') or []
        for name in sorted(n for n in variables if n.startswith(prefix)):
            if name not in options:
                close = difflib.get_close_matches(name, list(options), n=1)
                problems.append('%s is no variable of the role %s%s' % (
                    name, args['role'], ' (did you mean %s?)' % close[0] if close else ''))
                continue
            try:
                value = self._templar.template(variables[name])
            except AnsibleError as error:
                problems.append('%s cannot be templated: %s' % (name, to_native(error)))
                continue
            kind = options[name].get('type', 'str')
            if kind in ('str', 'path') and not isinstance(value, string_types):
                problems.append('%s must be a %s, not %s: %r' % (
                    name, 'path' if kind == 'path' else 'string', _kind(value), value))
            elif kind == 'list' and not is_sequence(value):
                problems.append('%s must be a list, not %s: %r' % (name, _kind(value), value))
            elif kind == 'dict' and not isinstance(value, dict):
                problems.append('%s must be a dictionary, not %s: %r' % (name, _kind(value), value))
            elif name in ranges:
                low, high = ranges[name]
                number = _whole_number(value)
                if number is None or not low <= number <= high:
                    problems.append('%s must be a whole number from %d to %d, not %r' % (name, low, high, value))
            if name in batches and is_sequence(value):
                if not value:
                    problems.append('%s names no batch' % name)
                problems.extend('%s: %s' % (name, p) for p in map(_batch_problem, value) if p)
        return problems

    def run(self, tmp=None, task_vars=None):
        result = super(ActionModule, self).run(tmp, task_vars)
        del tmp
        args = self._task.args
        options = self._options(args['argument_specs'])
        current = task_vars.get('inventory_hostname')
        # Each problem with the vehicles that have it (an extra variable's, all of them).
        vehicles_of = {}
        for host in args.get('hosts') or [current]:
            # This vehicle's variables are all there (play, role defaults, inventory, extra
            # vars); another vehicle's as its inventory and the extra vars give them.
            variables = task_vars if host == current else task_vars['hostvars'][host]
            for problem in self._problems(variables, options, args):
                vehicles_of.setdefault(problem, []).append(host)
        problems = ['%s: %s' % (', '.join(hosts), problem) for problem, hosts in vehicles_of.items()]
        found = {}
        for name in args.get('files') or []:
            value = self._templar.template(task_vars.get(name, ''))
            if not isinstance(value, string_types) or not value:
                continue
            try:
                found[name] = self._find_needle('files', value)
            except AnsibleFileNotFound as error:
                problems.append('%s: %s is not found; searched: %s' % (
                    name, value, ', '.join(error.paths or [value])))
        result.update(changed=False, files=found)
        if problems:
            result.update(failed=True, problems=problems, msg='; '.join(problems))
        return result
