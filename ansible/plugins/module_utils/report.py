# -*- coding: utf-8 -*-
# Copyright (c) 2026 The KMR4150 Linux software developers
# MIT License (see LICENSE)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import json


def json_report(stdout):
    """The command's one JSON document (an object), or None when it printed none."""
    try:
        report = json.loads(stdout)
    except ValueError:
        return None
    return report if isinstance(report, dict) else None
