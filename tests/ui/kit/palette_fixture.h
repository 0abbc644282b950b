#pragma once

// The palette selector is process-wide; every test that moves it puts it
// back to midnight so that the order of the tests does not matter.

#include "ui/kit/palette.h"

#include <gtest/gtest.h>

class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override { ui::theme::ACTIVE_PALETTE = 0; }
    void TearDown() override { ui::theme::ACTIVE_PALETTE = 0; }
};
