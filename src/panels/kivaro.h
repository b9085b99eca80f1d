#pragma once

// Identity of the control library and its two controls, as hosts and
// property browsers look them up. The library is loaded as an ordinary
// shared library: there is no self-registration on this platform.

namespace kivaro {

inline constexpr char LibraryName[] = "Kivaro";
inline constexpr char LibraryVersion[] = "1.0";
inline constexpr char LibraryId[] = "284A6869-E2DB-4437-A627-9EF0196FE948";

struct ClassIdentity {
    const char* className;
    const char* progId;
    const char* classId;
    const char* interfaceId;
    const char* eventInterfaceId;
    unsigned miscStatus;
};

inline constexpr ClassIdentity CSSPanelIdentity{
    "CSSPanel",
    "Kivaro.CSSPanel",
    "5CC98B75-F00A-42DA-95B7-C0D614A99420",
    "46B97D54-FD36-4481-81B9-5662F0845FFB",
    "446DEDA2-D4A2-438C-BCEB-8D96474A67B9",
    0x34191u,
};

inline constexpr ClassIdentity CImageButtonIdentity{
    "CImageButton",
    "Kivaro.CImageButton",
    "5EC3E3F9-F77E-4393-B566-0D97D2C6BD1E",
    "B0FD672E-FFE7-4873-B366-3F9339D6C608",
    "8C13EFCC-214B-4C3E-9974-6F742D74F8F6",
    0x30191u,
};

} // namespace kivaro
