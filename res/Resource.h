#pragma once

// Resource numbers of the program's dialogs, controls and icon.
inline constexpr unsigned IDD_CONTACTS = 102;
inline constexpr unsigned IDR_MAINFRAME = 128;
inline constexpr unsigned IDD_CHAT = 129;

inline constexpr int IDC_CONTACT_LIST = 1000;
inline constexpr int IDC_TRANSCRIPT = 1002;
inline constexpr int IDC_MESSAGE = 1003;
inline constexpr int IDC_SEND = 1004;
inline constexpr int IDC_CONTACT_GROUP = 1005;
