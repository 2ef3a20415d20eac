<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>LoginForm</name>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пожалуйста, представьтесь</source>
        <translation>Please introduce yourself</translation>
    </message>
    <message>
        <source>Выберите группу из списка:</source>
        <translation>Choose your group from the list:</translation>
    </message>
    <message>
        <source>Группа</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>* Группа *</source>
        <translation>* Group *</translation>
    </message>
    <message>
        <source>Выберите имя из списка:</source>
        <translation>Choose your name from the list:</translation>
    </message>
    <message>
        <source>Имя из списка</source>
        <translation>Name from the list</translation>
    </message>
    <message>
        <source>* Логин *</source>
        <translation>* Login *</translation>
    </message>
    <message>
        <source>Меня нет в списках</source>
        <translation>I am not on the lists</translation>
    </message>
    <message>
        <source>Если вы не нашли себя в списке, введите свой логин ниже</source>
        <translation>If you did not find yourself on the list, enter your login below</translation>
    </message>
    <message>
        <source>Логин:</source>
        <translation>Login:</translation>
    </message>
    <message>
        <source>Логин</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>В логине разрешается использовать только кириллицу, латиницу, цифры, пробельные символы, дефис и нижнее подчеркивание</source>
        <translation>A login may contain only Cyrillic and Latin letters, digits, spaces, hyphens and underscores</translation>
    </message>
    <message>
        <source>Если вы не нашли себя в списке, введите свои фамилию и имя ниже</source>
        <translation>If you did not find yourself on the list, enter your surname and first name below</translation>
    </message>
    <message>
        <source>Фамилия:</source>
        <translation>Surname:</translation>
    </message>
    <message>
        <source>Фамилия</source>
        <translation>Surname</translation>
    </message>
    <message>
        <source>Имя:</source>
        <translation>First name:</translation>
    </message>
    <message>
        <source>Имя</source>
        <translation>First name</translation>
    </message>
    <message>
        <source>В фамилии и имени разрешается использовать только кириллицу, цифры, пробельные символы и дефис</source>
        <translation>A surname and a first name may contain only Cyrillic letters, digits, spaces and hyphens</translation>
    </message>
    <message>
        <source>Войти</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>* Вне списка *</source>
        <translation>* Not on the list *</translation>
    </message>
    <message>
        <source>Пустое имя</source>
        <translation>Empty first name</translation>
    </message>
    <message>
        <source>Пожалуйста, введите имя.</source>
        <translation>Please enter your first name.</translation>
    </message>
    <message>
        <source>Пустая фамилия</source>
        <translation>Empty surname</translation>
    </message>
    <message>
        <source>Пожалуйста, введите фамилию.</source>
        <translation>Please enter your surname.</translation>
    </message>
    <message>
        <source>Слишком длинное имя пользователя</source>
        <translation>User name too long</translation>
    </message>
    <message>
        <source>Пожалуйста, введите корректные фамилию и имя длиной суммарно не больше 200 символов.</source>
        <translation>Please enter a valid surname and first name of no more than 200 characters together.</translation>
    </message>
    <message>
        <source>Пустое имя пользователя</source>
        <translation>Empty user name</translation>
    </message>
    <message>
        <source>Пожалуйста, введите логин.</source>
        <translation>Please enter your login.</translation>
    </message>
    <message>
        <source>Пожалуйста, введите корректный логин длиной не больше 200 символов.</source>
        <translation>Please enter a valid login of no more than 200 characters.</translation>
    </message>
    <message>
        <source>Имя пользователя не выбрано</source>
        <translation>No user name chosen</translation>
    </message>
    <message>
        <source>Пожалуйста, выберите логин из списка.</source>
        <translation>Please choose a login from the list.</translation>
    </message>
    <message>
        <source>Некорректное состояние</source>
        <translation>Invalid state</translation>
    </message>
    <message>
        <source>Пожалуйста, перезапустите приложение.</source>
        <translation>Please restart the application.</translation>
    </message>
    <message>
        <source>Недопустимое имя пользователя</source>
        <translation>Unusable user name</translation>
    </message>
    <message>
        <source>Под этим именем пользователя невозможно сохранить ответы. Пожалуйста, выберите или введите другое имя либо обратитесь к организатору обучения.</source>
        <translation>Answers cannot be saved under this user name. Please choose or enter another name, or ask the organiser of the training.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>MainWindow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Справка</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Список разделов</source>
        <translation>Sections</translation>
    </message>
    <message>
        <source>Отсутствует файл с настройками</source>
        <translation>Settings file missing</translation>
    </message>
    <message>
        <source>Не удалось прочесть файл с настройками. Возможно, приложение установлено не полностью. Приложение может работать некорректно.</source>
        <translation>The settings file could not be read. The application may not be installed completely. It may not work correctly.</translation>
    </message>
    <message>
        <source>В папке «%1» нет обучения: в ней нет файла Settings.json. Запустите программу из меню или укажите папку обучения: praxel --training ПАПКА. Пока программа работает с настройками по умолчанию.</source>
        <translation>The folder “%1” holds no training: it has no Settings.json file. Start the program from the menu or name the training folder: praxel --training FOLDER. Until then the program works with the default settings.</translation>
    </message>
    <message>
        <source>Ошибка при открытии</source>
        <translation>Error while opening</translation>
    </message>
    <message>
        <source>Не удалось открыть раздел.</source>
        <translation>The section could not be opened.</translation>
    </message>
    <message>
        <source>Praxel — тренажёр для разбора кейсов</source>
        <translation>Praxel — a trainer for working through case studies</translation>
    </message>
    <message>
        <source>Учитель разбирает в нём кейсы — ситуации из школьной жизни: читает вопрос, пишет свой ответ и сравнивает его с ответом наставника.</source>
        <translation>In it a teacher works through case studies — situations from school life: reads the question, writes an answer and compares it with the mentor’s.</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Клиент уже запущен</source>
        <translation>The client is already running</translation>
    </message>
    <message>
        <source>Клиент уже запущен в этой рабочей папке. Пожалуйста, продолжите работу в его окне.</source>
        <translation>The client is already running in this working folder. Please go on working in its window.</translation>
    </message>
    <message>
        <source>Клиент не запущен</source>
        <translation>The client has not started</translation>
    </message>
    <message>
        <source>На месте файла блокировки «%1» лежит папка, которую клиент не удаляет: в ней есть файлы, или удалить её нельзя. Перенесите или удалите эту папку и запустите клиент снова.</source>
        <translation>Where the lock file “%1” goes there is a folder that the client does not remove: it holds files, or it cannot be removed. Move or remove this folder and start the client again.</translation>
    </message>
    <message>
        <source>Рабочая папка занята</source>
        <translation>The working folder is in use</translation>
    </message>
    <message>
        <source>Рабочую папку занимает клиент, запущенный на компьютере «%1»%2.</source>
        <translation>The working folder is in use by a client started on the computer “%1”%2.</translation>
    </message>
    <message>
        <source>Рабочую папку занимает клиент, запущенный на этом компьютере под учётной записью «%1»%2.</source>
        <translation>The working folder is in use by a client started on this computer under the account “%1”%2.</translation>
    </message>
    <message>
        <source> Если там клиент уже закрыт (или тот компьютер выключен), можно продолжить работу здесь. Если он там ещё открыт, ответы, введённые в двух окнах, могут потеряться.

Продолжить работу на этом компьютере?</source>
        <translation> If that client is already closed (or that computer is off), you can go on working here. If it is still open there, answers entered in two windows may be lost.

Go on working on this computer?</translation>
    </message>
    <message>
        <source>без имени</source>
        <translation>without a name</translation>
    </message>
    <message>
        <source> (с </source>
        <translation> (since </translation>
    </message>
</context>
</TS>
