// The default statement hook: machines made while it is set start with it,
// machines made before keep theirs, and the hook's stop request ends even a
// loop that never ends.
#include <gtest/gtest.h>

#include "script/ScriptMachine.h"

namespace {

struct Counter {
    int Calls = 0;
    int StopAfter = 0;
};

void Count(CScriptMachine& machine, void* context)
{
    auto* c = static_cast<Counter*>(context);
    if (++c->Calls >= c->StopAfter)
        machine.RequestStop();
}

class DefaultHookTest : public testing::Test {
protected:
    void TearDown() override { CScriptMachine::SetDefaultStatementHook(nullptr, nullptr); }
    GlobalTable globals;
};

TEST_F(DefaultHookTest, MachinesMadeAfterwardsStopAnEndlessLoop)
{
    Counter counter{0, 3};
    CScriptMachine::SetDefaultStatementHook(&Count, &counter, 16);
    CScriptMachine m;
    m.SetGlobalTable(&globals);
    ASSERT_EQ(m.Compile("while(1){}"), 0);
    EXPECT_EQ(m.Run(), ERR_STOPPED);
    EXPECT_EQ(counter.Calls, 3);
    // The hook survives a reset and a new compilation, as the editor does it.
    m.Reset();
    m.SetGlobalTable(&globals);
    ASSERT_EQ(m.Compile("[Init]{ while(1){x=x+1;} }"), 0);
    counter.StopAfter = 5;
    EXPECT_EQ(m.RunSection("[Init]"), ERR_STOPPED);
    EXPECT_EQ(counter.Calls, 5);
}

TEST_F(DefaultHookTest, MachinesMadeBeforeAndAfterRemovalRunWithoutIt)
{
    CScriptMachine before;
    Counter counter{0, 1};
    CScriptMachine::SetDefaultStatementHook(&Count, &counter, 1);
    CScriptMachine::SetDefaultStatementHook(nullptr, nullptr);
    CScriptMachine after;
    for (CScriptMachine* m : {&before, &after}) {
        m->SetGlobalTable(&globals);
        ASSERT_EQ(m->Compile("x=0; while(x<100){x=x+1;}"), 0);
        EXPECT_EQ(m->Run(), ERR_NONE);
    }
    EXPECT_EQ(counter.Calls, 0);
}

} // namespace
