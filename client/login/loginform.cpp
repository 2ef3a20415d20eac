#include "loginform.h"

#include "ui_loginform.h"

#include "enterkeyclick.h"
#include "groupregistry.h"
#include "messageboxes.h"
#include "namevalidators.h"
#include "settings.h"
#include "validators.h"

#include <QCoreApplication>
#include <QValidator>

namespace {

QString outOfListItem()
{
    return QCoreApplication::translate("LoginForm", "* Вне списка *");
}
int const groupPromptIndex = 0;
int const outOfListIndex = 1;
int const maxLoginLength = 200;
// The surname, one space and the first name: the two names share 200 characters.
int const maxFullNameLength = 201;

QString emptyFirstNameTitle()
{
    return QCoreApplication::translate("LoginForm", "Пустое имя");
}
QString emptyFirstNameText()
{
    return QCoreApplication::translate("LoginForm", "Пожалуйста, введите имя.");
}
QString emptySurnameTitle()
{
    return QCoreApplication::translate("LoginForm", "Пустая фамилия");
}
QString emptySurnameText()
{
    return QCoreApplication::translate("LoginForm", "Пожалуйста, введите фамилию.");
}
QString tooLongTitle()
{
    return QCoreApplication::translate("LoginForm", "Слишком длинное имя пользователя");
}
QString tooLongFullNameText()
{
    return QCoreApplication::translate(
        "LoginForm", "Пожалуйста, введите корректные фамилию и имя длиной суммарно не больше 200 символов.");
}
QString emptyLoginTitle()
{
    return QCoreApplication::translate("LoginForm", "Пустое имя пользователя");
}
QString emptyLoginText()
{
    return QCoreApplication::translate("LoginForm", "Пожалуйста, введите логин.");
}
QString tooLongLoginText()
{
    return QCoreApplication::translate(
        "LoginForm", "Пожалуйста, введите корректный логин длиной не больше 200 символов.");
}
QString noUserChosenTitle()
{
    return QCoreApplication::translate("LoginForm", "Имя пользователя не выбрано");
}
QString noUserChosenText()
{
    return QCoreApplication::translate("LoginForm", "Пожалуйста, выберите логин из списка.");
}
QString brokenStateTitle()
{
    return QCoreApplication::translate("LoginForm", "Некорректное состояние");
}
QString brokenStateText()
{
    return QCoreApplication::translate("LoginForm", "Пожалуйста, перезапустите приложение.");
}
QString unusableNameTitle()
{
    return QCoreApplication::translate("LoginForm", "Недопустимое имя пользователя");
}
QString unusableNameText()
{
    return QCoreApplication::translate("LoginForm",
        "Под этим именем пользователя невозможно сохранить ответы. Пожалуйста, выберите "
        "или введите другое имя либо обратитесь к организатору обучения.");
}

void giveValidator(QLineEdit* edit, QValidator* validator)
{
    validator->setParent(edit);
    edit->setValidator(validator);
}

} // namespace

LoginForm::LoginForm(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::LoginForm)
{
    // The form names only sizes: its family is the main window's. Named again here, Qt would load
    // each of the page's fonts a second time and look up their fallbacks before they are needed.
    ui->setupUi(this);
    giveValidator(ui->firstNameEdit, firstNameValidator());
    giveValidator(ui->surnameEdit, surnameValidator());
    giveValidator(ui->userNameEdit, userNameValidator());
    auto* enterKey = new EnterKeyClick(ui->enterButton);
    for (QWidget* nameField :
        { static_cast<QWidget*>(ui->surnameEdit), static_cast<QWidget*>(ui->firstNameEdit),
            static_cast<QWidget*>(ui->userNameEdit), static_cast<QWidget*>(ui->userNameComboBox) })
        enterKey->watch(nameField);
    ui->customLoginWidget->hide();
    connectWidgets();
}

// Whatever the user changes makes the enter button judge the names again.
void LoginForm::connectWidgets()
{
    connect(ui->enterButton, &QPushButton::clicked, this, &LoginForm::logIn);
    connect(ui->notInListButton, &QPushButton::clicked, this, &LoginForm::chooseOutOfList);
    connect(ui->groupNameComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &LoginForm::showChosenGroup);
    connect(ui->userNameComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &LoginForm::validate);
    for (QLineEdit* edit : { ui->surnameEdit, ui->firstNameEdit, ui->userNameEdit })
        connect(edit, &QLineEdit::textChanged, this, &LoginForm::validate);
}

LoginForm::~LoginForm()
{
    delete ui;
}

void LoginForm::applySettings()
{
    TrainingSettings const& s = settings();
    if (s.loginType != Login) {
        ui->stackedWidget->setCurrentWidget(ui->firstNameAndSurnamePage);
        ui->firstNameEdit->setText(s.lastFirstName);
        ui->surnameEdit->setText(s.lastSurname);
    } else {
        ui->stackedWidget->setCurrentWidget(ui->userNamePage);
        ui->userNameEdit->setText(s.lastLogin);
    }
    if (s.loginType != OnlyFromGroup) {
        customLoginAllowed = true;
        ui->groupNameComboBox->addItem(outOfListItem());
    }
    QList<Group> const& groups = GroupRegistry::groups();
    if (groups.isEmpty()) {
        // Without a list the hints about not being in it make no sense.
        ui->groupsWidget->hide();
        ui->noFirstNameAndSurnameInListWidget->hide();
        ui->noUserNameInListWidget->hide();
        ui->customLoginWidget->show();
    } else {
        for (Group const& group : groups)
            ui->groupNameComboBox->addItem(group.name, QVariant::fromValue(group.id));
        ui->customLoginWidget->hide();
        if (s.loginType == OnlyFromGroup) {
            ui->notInListWidget->hide();
            chooseGroupMember(s.lastLogin);
        }
    }
    validate();
    focusFirstField();
}

// The window gives its first focus to the form's first control, shown or not (the list of groups
// when there is none): the first key goes to the first field the learner sees.
void LoginForm::focusFirstField()
{
    for (QWidget* field : { static_cast<QWidget*>(ui->groupNameComboBox),
             static_cast<QWidget*>(ui->userNameEdit), static_cast<QWidget*>(ui->surnameEdit) })
        if (field->isVisibleTo(this)) {
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
}

// The first offered group that holds `userName` exactly as its file has it, and the name in it,
// chosen as the user would choose them; nothing when no group holds it any more.
void LoginForm::chooseGroupMember(QString const& userName)
{
    // No one has logged in yet; a group may still list an empty name.
    if (userName.isEmpty())
        return;
    QComboBox* const groupBox = ui->groupNameComboBox;
    for (int index = groupPromptIndex + 1; index < groupBox->count(); ++index) {
        QUuid const id = groupBox->itemData(index).toUuid();
        if (GroupRegistry::groupById(id).sortedUserNames.contains(userName)) {
            groupBox->setCurrentIndex(index);
            ui->userNameComboBox->setCurrentIndex(ui->userNameComboBox->findText(userName));
            return;
        }
    }
}

QString LoginForm::userName() const
{
    return settings().lastLogin;
}

void LoginForm::validate()
{
    ui->enterButton->setEnabled(canEnter());
}

void LoginForm::logIn()
{
    bool entered = false;
    if (shows(ui->customLoginWidget)) {
        QWidget const* page = ui->stackedWidget->currentWidget();
        if (page == ui->firstNameAndSurnamePage)
            entered = enterWithNames();
        else if (page == ui->userNamePage)
            entered = enterWithLogin();
        else
            reportBrokenState();
    } else if (shows(ui->groupsWidget)) {
        entered = enterFromGroup();
    } else {
        reportBrokenState();
    }
    if (!entered)
        return;
    // An existing file that could not be read is the organiser's; only a readable or missing
    // one is replaced.
    if (maySaveSettings())
        settings().write();
    emit login();
}

void LoginForm::chooseOutOfList()
{
    ui->groupNameComboBox->setCurrentIndex(outOfListIndex);
}

void LoginForm::showChosenGroup(int index)
{
    bool const outOfList = index == outOfListIndex && customLoginAllowed;
    if (index == groupPromptIndex || outOfList) {
        ui->customLoginWidget->setVisible(outOfList);
        ui->userNameComboBox->setCurrentIndex(0);
        ui->userNameComboBox->setEnabled(false);
    } else {
        ui->customLoginWidget->hide();
        showGroupMembers(index);
    }
    validate();
}

// Visible whenever the form itself is, so the form behaves the same before it is first shown.
bool LoginForm::shows(QWidget const* widget) const
{
    return widget->isVisibleTo(this);
}

bool LoginForm::canEnter() const
{
    if (shows(ui->customLoginWidget)) {
        QWidget const* page = ui->stackedWidget->currentWidget();
        if (page == ui->firstNameAndSurnamePage)
            return !ui->firstNameEdit->text().isEmpty() && !ui->surnameEdit->text().isEmpty();
        if (page == ui->userNamePage)
            return !ui->userNameEdit->text().isEmpty();
        return false;
    }
    if (shows(ui->groupsWidget))
        return ui->userNameComboBox->currentIndex() > 0;
    return false;
}

bool LoginForm::enterWithNames()
{
    QString const firstName = ui->firstNameEdit->text().trimmed();
    QString const surname = ui->surnameEdit->text().trimmed();
    if (firstName.isEmpty()) {
        warn(emptyFirstNameTitle(), emptyFirstNameText());
        return false;
    }
    if (surname.isEmpty()) {
        warn(emptySurnameTitle(), emptySurnameText());
        return false;
    }
    QString const fullName = surname + QLatin1Char(' ') + firstName;
    if (fullName.size() > maxFullNameLength) {
        warn(tooLongTitle(), tooLongFullNameText());
        return false;
    }
    if (!acceptsAsFolderName(fullName))
        return false;
    storeLogin(fullName, firstName, surname);
    return true;
}

bool LoginForm::enterWithLogin()
{
    QString const login = ui->userNameEdit->text().trimmed();
    if (login.isEmpty()) {
        warn(emptyLoginTitle(), emptyLoginText());
        return false;
    }
    if (login.size() > maxLoginLength) {
        warn(tooLongTitle(), tooLongLoginText());
        return false;
    }
    if (!acceptsAsFolderName(login))
        return false;
    storeLogin(login, QString(), QString());
    return true;
}

bool LoginForm::enterFromGroup()
{
    if (ui->userNameComboBox->currentIndex() == 0) {
        warn(noUserChosenTitle(), noUserChosenText());
        return false;
    }
    // Taken exactly as the groups file has it: neither trimmed nor limited in length.
    QString const userName = ui->userNameComboBox->currentText();
    if (!acceptsAsFolderName(userName))
        return false;
    storeLogin(userName, QString(), QString());
    return true;
}

// The user name becomes a folder under the local and the shared solutions folders.
bool LoginForm::acceptsAsFolderName(QString const& userName)
{
    if (isPlainFolderName(userName))
        return true;
    warn(unusableNameTitle(), unusableNameText());
    return false;
}

void LoginForm::storeLogin(QString const& userName, QString const& firstName, QString const& surname)
{
    TrainingSettings& s = settings();
    s.lastLogin = userName;
    s.lastFirstName = firstName;
    s.lastSurname = surname;
}

void LoginForm::showGroupMembers(int index)
{
    QComboBox* names = ui->userNameComboBox;
    names->setCurrentIndex(0);
    names->setEnabled(true);
    for (int item = names->count() - 1; item >= 1; --item)
        names->removeItem(item);
    QUuid const id = ui->groupNameComboBox->itemData(index).toUuid();
    names->addItems(GroupRegistry::groupById(id).sortedUserNames);
}

void LoginForm::warn(QString const& title, QString const& text)
{
    showWarning(this, title, text);
}

void LoginForm::reportBrokenState()
{
    showCritical(this, brokenStateTitle(), brokenStateText());
}
