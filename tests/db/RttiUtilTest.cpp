/*
 * Checks that role-based creation finds a class by the name built from a kind and a role, casts it
 * to the requested base and hands an owner to component classes. As the first error message shows,
 * kind Oracle with role DBHelper looks up UOracleDBHelper.TOracleDBHelper. An unregistered name
 * and a class of the wrong base each fail with their own message.
 */
#include "TestSupport.h"
#include "db/URttiUtil.h"

namespace {

class TBaseHelper : public TObject {};
class TOtherThing : public TObject {};
class TFormBase : public TComponent {
  public:
    using TComponent::TComponent;
};
class TNotAForm : public TComponent {
  public:
    using TComponent::TComponent;
};

class TTestDBHelper : public TBaseHelper {};
class TTestLogonForm : public TFormBase {
  public:
    using TFormBase::TFormBase;
};

void RegisterTestClasses() {
    TRttiUtil::RegisterClass<TTestDBHelper>("UTestKindDBHelper.TTestKindDBHelper");
    TRttiUtil::RegisterClass<TTestDBHelper>("UTestKindDBHelper.TTestKindDBHelper");  // twice is harmless
    TRttiUtil::RegisterClass<TOtherThing>("UTestKindTableCreator.TTestKindTableCreator");
    TRttiUtil::RegisterClass<TTestLogonForm>("UTestKindLogonForm.TTestKindLogonForm");
    // Registered under a logon form's name but not derived from TFormBase, so creating it as a
    // form fails the cast.
    TRttiUtil::RegisterClass<TNotAForm>("UWrongKindLogonForm.TWrongKindLogonForm");
}

}  // namespace

TEST(RttiUtilTest, CheckedCreationByRole) {
    RegisterTestClasses();
    auto helper = CreateRoleObject<TBaseHelper>("TestKind", "DBHelper", "TBaseHelper");
    EXPECT_NE(dynamic_cast<TTestDBHelper*>(helper.get()), nullptr);

    TComponent owner;
    auto form = CreateRoleObject<TFormBase>("TestKind", "LogonForm", "TFormBase", &owner);
    EXPECT_EQ(form->Owner(), &owner);
}

TEST(RttiUtilTest, ErrorMessages) {
    RegisterTestClasses();
    EXPECT_EQ(ErrorOf([] { CreateRoleObject<TBaseHelper>("Oracle", "DBHelper", "TDBHelper"); }),
              "Can not find class type: UOracleDBHelper.TOracleDBHelper");
    // The third argument names the wanted type in the message, while the real type comes from the
    // registered name.
    EXPECT_EQ(ErrorOf([] { CreateRoleObject<TBaseHelper>("TestKind", "TableCreator", "TDBHelper"); }),
              "Cast Error: TObject to TDBHelper, Real type: TTestKindTableCreator");
    EXPECT_EQ(ErrorOf([] { CreateRoleObject<TFormBase>("WrongKind", "LogonForm", "TDBLogonForm"); }),
              "Cast Error: TComponent to TDBLogonForm, Real type: TWrongKindLogonForm");
}
