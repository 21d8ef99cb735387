#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright (c) 2026 The KMR4150 Linux software developers
# MIT License (see LICENSE)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: role_variables
short_description: Check a role's variables as the operator set them, before anything is done
version_added: 1.0.0
description:
  - Ansible's own check of a role's variables (its C(meta/argument_specs.yml)) turns anything
    into a string where a string is asked for, and ignores variables it does not know. This
    check runs on the controller and refuses, naming the vehicle and the variable,
  - a string or path variable given a list, a dictionary, a number or a boolean; a list or
    dictionary variable given anything else;
  - a number outside its range (O(ranges)); a batch list (O(batches)) with a batch that is
    not a number of vehicles (1 or more) or a percentage (1% to 100%);
  - a variable that begins with the role's O(prefix) but is none of its variables (with the
    nearest name, for a misspelling);
  - a controller file named by one of O(files) that is not found, with the folders searched.
author:
  - The KMR4150 Linux software developers
options:
  role:
    description: The role's name, for the messages.
    type: str
    required: true
  argument_specs:
    description: The role's C(meta/argument_specs.yml); its entry point C(main) lists the variables and their types.
    type: path
    required: true
  prefix:
    description: The prefix of the role's variables, such as C(firmware_).
    type: str
    required: true
  ranges:
    description: The bounded whole-number variables, each with its lowest and highest value.
    type: dict
    default: {}
  batches:
    description: The variables that give the play's batches (its C(serial)).
    type: list
    elements: str
    default: []
  files:
    description:
      - The variables that name a file on the controller. Each is looked for as the copy module
        looks for its C(src) (the role's and the play's C(files/) folder, then beside the play).
    type: list
    elements: str
    default: []
  hosts:
    description:
      - The vehicles whose variables are checked (run it once for them all); empty for the
        vehicle the task runs for. That vehicle is checked with every variable it sees; the
        others with their inventory variables and the extra variables.
    type: list
    elements: str
    default: []
attributes:
  action:
    support: full
  check_mode:
    support: full
  diff_mode:
    support: none
  platform:
    platforms: all
'''

EXAMPLES = r'''
- name: Check the role's variables
  kmr4150.fleet.role_variables:
    role: kmr4150.fleet.firmware
    argument_specs: "{{ role_path }}/meta/argument_specs.yml"
    prefix: firmware_
    ranges: {firmware_update_retries: [0, 100]}
    files: [firmware_src]
    hosts: "{{ ansible_play_hosts_all }}"
  run_once: true
  register: checked
'''

RETURN = r'''
files:
  description: Each variable of O(files) that names a file, with the path where it was found.
  returned: always
  type: dict
  sample: {firmware_src: /home/operator/fleet/firmware/mcu-2.4.bin}
problems:
  description: What was refused, one message each.
  returned: failure
  type: list
  elements: str
'''
