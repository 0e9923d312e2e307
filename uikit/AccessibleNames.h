#pragma once
// Names for the accessibility interface, so that every control can be found
// by name: a control whose own text gives no name takes the text of the
// label that is its buddy (or its form row's label), else its tool tip.
// Custom-painted windows set their own name from the string table.
class QWidget;

// Names every unnamed button, slider, edit, combo box, spin box and item view
// below root (root included). Safe to run again after controls are added.
void NameAccessibles(QWidget* root);
