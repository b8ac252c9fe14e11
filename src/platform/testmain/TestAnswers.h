// The answers the test main gives to message boxes, so that no test waits
// for a user. Every GUI test links the test main, which installs them.
#pragma once

#include "platform/PlatformServices.h"

// The next boxes are answered with answer (ANSWER_YES, ANSWER_NO,
// ANSWER_CANCEL). 0 answers each as Escape would: No for a Yes/No
// question, Cancel for a three-answer one.
void SetMessageBoxAnswerForTests(int answer);

// The words of the last box shown, answered or not.
struct MessageBoxRecord {
    WideText Text;
    WideText Caption;
    MessageBoxKind Kind = MESSAGE_OK;
    MessageBoxLabels Labels;
    int Count = 0; // boxes shown since the program started
};
const MessageBoxRecord& LastMessageBoxForTests();

// Installs the test answers (the test main does it before the tests run;
// a test that has shown a real box puts them back with this).
void InstallTestMessageBoxAnswers();

// The platform a test program starts on: by default the headless one, or
// the one QT_QPA_PLATFORM names. A program that needs another (headless
// screens of its own, say) defines this to return it.
const char* TestPlatformForTests();
