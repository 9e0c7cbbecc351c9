# SPDX-License-Identifier: MIT
# The Lantern Handbook: Sphinx's html builder with its default theme and search.
project = 'Lantern Handbook'
author = 'The lamp room'
copyright = '2026, the lamp room'
release = '1.0'

html_theme = 'alabaster'
html_static_path = ['_static']
html_css_files = ['lantern.css']
html_last_updated_fmt = None
exclude_patterns = ['_build']
