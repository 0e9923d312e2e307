#pragma once
// The icon of a message box, for windows and for the workers that ask the main
// dialog to show one.
enum class MessageIcon { Exclamation, Information, Question, Stop };
