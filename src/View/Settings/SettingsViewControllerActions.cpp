// The user's actions: a radio button chosen keeps its tag as the group's selection.
#include "SettingsViewController.h"

void SettingsViewController::storeRadioTag(qint64* selection, int tag) {
    *selection = tag;
}
