// Messages the user must see: always one line on stderr, and a dialog with a warning icon when
// dialogs are on and there is a display. In batch runs (capture, tests, no display) nothing waits
// for a click.
#pragma once

#include <string>

// Dialogs on screen: the engine turns them on at start-up. Tools run on terminals and leave them
// off, which also keeps the dialog library out of the programs that never show one.
void EnableMessageDialogs();

// Batch mode: no dialog is shown and a question takes the answer No.
void SetMessageBatchMode(bool batch);

// The text may hold "\r" line breaks, the one line break every message is written with. advice
// is a last line that helps only a person at the screen (which setting to change): batch runs
// leave it out.
void ShowWarning(const std::string& text, const std::string& caption, const std::string& advice = "");
bool AskYesNo(const std::string& text, const std::string& caption);

// The dialog behind the two calls above, once enabled: shows body and returns the answer (true for
// Yes) when question is set.
using MessageDialog = bool (*)(const std::string& body, const std::string& caption, bool question);
void SetMessageDialog(MessageDialog dialog);
