# SPDX-License-Identifier: MIT
# fish completion for zor: its commands, each command's options, and files.

set -l commands protect check restore link access csp
set -l access_commands list add remove rotate
set -l file_commands protect check restore
complete -c zor -f
complete -c zor -n "not __fish_seen_subcommand_from $commands" -a protect -d 'Put a password on each page'
complete -c zor -n "not __fish_seen_subcommand_from $commands" -a check -d 'Tell protected pages'
complete -c zor -n "not __fish_seen_subcommand_from $commands" -a restore -d 'Write the original page back'
complete -c zor -n "not __fish_seen_subcommand_from $commands" -a link -d 'Print a share link for each strong page'
complete -c zor -n "not __fish_seen_subcommand_from $commands" -a access -d "List, add and withdraw a site's passwords and links"
complete -c zor -n "not __fish_seen_subcommand_from $commands" -a csp -d 'Print the Content-Security-Policy for the strong pages'
complete -c zor -n "not __fish_seen_subcommand_from $commands" -s h -l help -d 'Print the commands and exit'
complete -c zor -n "not __fish_seen_subcommand_from $commands" -l version -d 'Print the version and exit'

# Every command: pages (or folders, with -r), --help.
complete -c zor -n "__fish_seen_subcommand_from protect check restore link add remove rotate" -F
complete -c zor -n "__fish_seen_subcommand_from $file_commands" -s r -l recursive -d 'Go through folders'
complete -c zor -n "__fish_seen_subcommand_from $file_commands" -s q -l quiet -d 'Print nothing for files that went well'
complete -c zor -n "__fish_seen_subcommand_from $commands" -s h -l help -d 'Print the options and exit'

complete -c zor -n "__fish_seen_subcommand_from protect restore link add remove rotate" -l password-file -r -F -d 'Read the password from FILE'
complete -c zor -n "__fish_seen_subcommand_from protect restore" -l no-backup -d 'Keep no copy under NAME.BAK'

complete -c zor -n "__fish_seen_subcommand_from protect" -l random-password -d 'Make a password and print it once'
complete -c zor -n "__fish_seen_subcommand_from protect" -l only-crypt -d 'No password: the page decodes itself'
complete -c zor -n "__fish_seen_subcommand_from protect" -l classic -d 'Write the classic page instead of the strong one'
complete -c zor -n "__fish_seen_subcommand_from protect" -l iterations -x -d "PBKDF2 iterations of the strong page's key"
complete -c zor -n "__fish_seen_subcommand_from protect" -l site -r -F -d "The site file: salt, iterations and key slots"
complete -c zor -n "__fish_seen_subcommand_from protect" -l any-name -d 'Also protect a named file not ending in .html or .htm'
complete -c zor -n "__fish_seen_subcommand_from protect" -l lang -x -a "ar de en es fr he it ja ko nl pl pt ru tr uk zh-Hans" -d "The prompt's language"
complete -c zor -n "__fish_seen_subcommand_from protect" -l title -x -d "The prompt's title and heading"
complete -c zor -n "__fish_seen_subcommand_from protect" -l instructions -x -d 'A paragraph under the heading'
complete -c zor -n "__fish_seen_subcommand_from protect" -l button -x -d "The prompt's button"
complete -c zor -n "__fish_seen_subcommand_from protect" -l icon -r -F -d "The prompt's icon, a PNG, ICO, GIF, WebP or SVG image"
complete -c zor -n "__fish_seen_subcommand_from protect" -l remember -x -a "off session 30" -d 'What the browser keeps: off, session or DAYS'
complete -c zor -n "__fish_seen_subcommand_from protect" -l credit -d 'The strong page carries the credit line'
complete -c zor -n "__fish_seen_subcommand_from protect" -l allow-framing -d 'Ask for the password inside a frame of another site too'
complete -c zor -n "__fish_seen_subcommand_from check" -l format -d 'Say which page a stated file holds'
complete -c zor -n "__fish_seen_subcommand_from protect" -l new-window -d 'Show the page in a new window'
complete -c zor -n "__fish_seen_subcommand_from protect" -l width -x -d 'Width of the new window (0 to 9999)'
complete -c zor -n "__fish_seen_subcommand_from protect" -l height -x -d 'Height of the new window (0 to 9999)'
complete -c zor -n "__fish_seen_subcommand_from protect" -l toolbar -d 'The new window has a toolbar'
complete -c zor -n "__fish_seen_subcommand_from protect" -l location -d 'The new window has a location bar'
complete -c zor -n "__fish_seen_subcommand_from protect" -l status -d 'The new window has a status bar'
complete -c zor -n "__fish_seen_subcommand_from protect" -l menubar -d 'The new window has a menu bar'
complete -c zor -n "__fish_seen_subcommand_from protect" -l scrollbars -d 'The new window has scroll bars'
complete -c zor -n "__fish_seen_subcommand_from protect" -l resizable -d 'The new window can be resized'
complete -c zor -n "__fish_seen_subcommand_from protect" -l fullscreen -d "The page's window fills the screen"
complete -c zor -n "__fish_seen_subcommand_from protect" -l comments -x -d 'Show TEXT in an alert when the page opens'
complete -c zor -n "__fish_seen_subcommand_from protect" -l comments-file -r -F -d "The comments' text from FILE"
complete -c zor -n "__fish_seen_subcommand_from protect" -l no-context-menu -d 'The page shows no context menu'
complete -c zor -n "__fish_seen_subcommand_from protect" -l no-selection -d "The page's text cannot be selected"
complete -c zor -n "__fish_seen_subcommand_from protect" -l no-status-text -d 'The page keeps the status bar empty'
complete -c zor -n "__fish_seen_subcommand_from protect" -l timer -x -d 'Leave the page after M:S'
complete -c zor -n "__fish_seen_subcommand_from protect" -l timer-url -x -d 'Where the page goes when the time is up'
complete -c zor -n "__fish_seen_subcommand_from protect" -l keep-date -d 'Give the page the date the file had'
complete -c zor -n "__fish_seen_subcommand_from protect" -s o -l output -x -a '(__fish_complete_directories)' -d 'Write the pages, with -r the whole site (other files sealed), into DIR'
complete -c zor -n "__fish_seen_subcommand_from protect" -l public -x -d 'With -o: copy the files GLOB matches as they are'
complete -c zor -n "__fish_seen_subcommand_from protect" -l exclude -x -d 'With -o: leave the files GLOB matches out'
complete -c zor -n "__fish_seen_subcommand_from protect" -l overwrite -d 'With -o: replace files in DIR that zor did not write'
complete -c zor -n "__fish_seen_subcommand_from protect" -l prune -d 'With -o: remove pages and sealed files the site no longer has'
complete -c zor -n "__fish_seen_subcommand_from link" -l base -x -d 'The address the current folder is published at'
complete -c zor -n "__fish_seen_subcommand_from link" -l site -r -F -d 'The site file, which can withdraw the link'
complete -c zor -n "__fish_seen_subcommand_from link" -l label -x -d "The link's name in the site file"
complete -c zor -n "__fish_seen_subcommand_from link" -l expires -x -d "The link's last day, YYYY-MM-DD"

# zor access and its commands.
complete -c zor -n "__fish_seen_subcommand_from access; and not __fish_seen_subcommand_from $access_commands" -a list -d "List the site file's passwords and links"
complete -c zor -n "__fish_seen_subcommand_from access; and not __fish_seen_subcommand_from $access_commands" -a add -d 'Give the site a further password'
complete -c zor -n "__fish_seen_subcommand_from access; and not __fish_seen_subcommand_from $access_commands" -a remove -d 'Withdraw a password or link'
complete -c zor -n "__fish_seen_subcommand_from access; and not __fish_seen_subcommand_from $access_commands" -a rotate -d 'Give the site a new site key'
complete -c zor -n "__fish_seen_subcommand_from access; and __fish_seen_subcommand_from $access_commands" -l site -r -F -d 'The site file'
complete -c zor -n "__fish_seen_subcommand_from access; and __fish_seen_subcommand_from add remove rotate" -s q -l quiet -d 'Print nothing for pages that went well'
complete -c zor -n "__fish_seen_subcommand_from access; and __fish_seen_subcommand_from add" -l label -x -d "The new password's name in the site file"
complete -c zor -n "__fish_seen_subcommand_from access; and __fish_seen_subcommand_from add" -l new-password-file -r -F -d 'Read the new password from FILE'
