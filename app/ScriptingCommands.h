// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class CommandLine;
class Scripting;

// The scripting commands of the command line (--start-experiment, --add-todo,
// --set-reminder, --finish-experiment, --list). With no target they are only checked: the
// started process knows them, the running program (with its Scripting) does them.
void addScriptingCommands(CommandLine &commandLine, Scripting *target);

class CalendarIntegration;
// --export-calendar FILE and --import-calendar FILE (relative to the caller's folder), done
// with the running window's stores; with no calendar they are only checked.
void addCalendarCommands(CommandLine &commandLine, CalendarIntegration *calendar);

class ProtocolLibrary;
// --import-protocol FILE (relative to the caller's folder) and --run-protocol NAME, done by
// the protocols' library; with none they are only checked.
void addProtocolCommands(CommandLine &commandLine, ProtocolLibrary *library);
