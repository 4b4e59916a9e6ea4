// A temporary program folder (shareduitestdir.h) for tests that open dialogs: the scriptable user starts
// and ends each test without drivers, answers or records.
#pragma once

#include "shareduitestdir.h"

class DialogFolderTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        winport::user::Reset();
    }
    void TearDown() override {
        winport::user::Reset();
        ProgramFolderTest::TearDown();
    }
};
