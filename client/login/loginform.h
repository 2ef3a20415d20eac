#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class LoginForm;
}

// The first page: the user picks a name from a group or types a login or a surname and first
// name. A successful login is stored in the settings as the last user, then login() is emitted.
class LoginForm : public QWidget {
    Q_OBJECT

public:
    explicit LoginForm(QWidget* parent = nullptr);
    ~LoginForm() override;

    // Sets the form up from the settings and the group registry; called once at start-up.
    void applySettings();
    // The settings' last login: after login() the user name just entered.
    QString userName() const;

signals:
    void login();

private slots:
    void validate();
    void logIn();
    void chooseOutOfList();
    void showChosenGroup(int index);

private:
    void connectWidgets();
    bool shows(QWidget const* widget) const;
    bool canEnter() const;
    bool enterWithNames();
    bool enterWithLogin();
    bool enterFromGroup();
    bool acceptsAsFolderName(QString const& userName);
    void storeLogin(QString const& userName, QString const& firstName, QString const& surname);
    void showGroupMembers(int index);
    void chooseGroupMember(QString const& userName);
    void focusFirstField();
    void warn(QString const& title, QString const& text);
    void reportBrokenState();

    Ui::LoginForm* ui;
    bool customLoginAllowed = false;
};
