// Two dictations in a row into one real field must not run together: what is before the caret
// is read through the accessibility bus whichever way the text then goes in.
#include "InsertTestDesktop.h"
#include "TextTarget.h"

#include "insert/TextInserter.h"

using Toolkit = TextTarget::Toolkit;
using vesk::InsertMethod;

TEST_F(InsertTestDesktop, ASecondDictationIsSeparatedFromTheFirstBySpace) {
    vesk::TextInserter inserter(*backend);
    for (auto [toolkit, field] : {std::pair{Toolkit::gtk, "entry"}, {Toolkit::qt, "line"}}) {
        SCOPED_TRACE(field);
        TextTarget target(toolkit);
        ASSERT_TRUE(target.ready());
        ASSERT_TRUE(target.focus(field));

        target.set(field, "");
        EXPECT_EQ(inserter.insert("first", false).method, InsertMethod::accessibility);
        EXPECT_EQ(inserter.insert("second", false).method, InsertMethod::accessibility);
        EXPECT_EQ(target.value(field).toStdString(), "first second");

        target.set(field, "");
        ASSERT_TRUE(inserter.insertVia(InsertMethod::typed, "first"));
        ASSERT_EQ(target.valueOnceEqual(field, "first"), "first");
        ASSERT_TRUE(inserter.insertVia(InsertMethod::typed, "second"));
        EXPECT_EQ(target.valueOnceEqual(field, "first second").toStdString(), "first second");

        // Nothing of a password is read, so nothing tells of a word before the caret.
        ASSERT_TRUE(target.focus("secret"));
        target.set("secret", "hunter");
        target.caret("secret", 6);
        ASSERT_TRUE(inserter.insertVia(InsertMethod::typed, "2"));
        EXPECT_EQ(target.valueOnceEqual("secret", "hunter2").toStdString(), "hunter2");
    }
}
