// SPDX-License-Identifier: MIT
#pragma once
// How long a password the window takes, in UTF-16 units as the field counts them: a passphrase
// for the strong page; the classic page keeps the 32 characters the window has always taken.
inline constexpr int StrongPasswordMaxLength = 1024;
inline constexpr int ClassicPasswordMaxLength = 32;
