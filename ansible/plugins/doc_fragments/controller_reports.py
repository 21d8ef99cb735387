# -*- coding: utf-8 -*-
# Copyright (c) 2026 The KMR4150 Linux software developers
# MIT License (see LICENSE)

from __future__ import absolute_import, division, print_function
__metaclass__ = type


class ModuleDocFragment(object):
    # The modules that keep a run's reports on the controller: they write in a check run too,
    # whose reports are kept, so they have no check mode; and they show no diff.
    DOCUMENTATION = r'''
attributes:
  check_mode:
    support: none
  diff_mode:
    support: none
  platform:
    platforms: posix
'''
