#pragma once

class QComboBox;

// Fills a symbol list: "Default" (no symbol, data -1), then every symbol of
// the device table with its picture, the data its index.
void FillSymbolCombo(QComboBox* combo);
