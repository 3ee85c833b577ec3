/*
 * Passes each whole-row operation on to the row's seven elements, in member order; a new element
 * must be added to Reset, ReleaseResources and Refresh alike, or it would keep its old state.
 */
#include "game/ui/hud/cHudRow.h"

cHudRow::cHudRow() { Reset(); }

void cHudRow::Reset() {
    mFirstText.Reset();
    mSecondText.Reset();
    for (cUIImage& icon : mIcons) {
        icon.Reset();
    }
    mLastText.Reset();
    mBar.Reset();
}

void cHudRow::ReleaseResources() {
    mFirstText.ReleaseResources();
    mSecondText.ReleaseResources();
    for (cUIImage& icon : mIcons) {
        icon.ReleaseResources();
    }
    mLastText.ReleaseResources();
    mBar.ReleaseResources();
}

void cHudRow::Refresh() {
    mFirstText.Refresh();
    mSecondText.Refresh();
    for (cUIImage& icon : mIcons) {
        icon.Refresh();
    }
    mLastText.Refresh();
    mBar.Refresh();
}
