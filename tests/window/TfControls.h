/*
 * Finds the controls of a window by object name and keeps plain pointers to them for the tests. It
 * owns none of them, so it must be built again for each new window.
 */
#pragma once

#include <type_traits>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include "LinkLabel.h"
#include "ListImage.h"

// The window's controls, found by their names.
struct TfControls {
    explicit TfControls(const QObject& window) {
        // The member's own pointer type goes to findChild, so a control with the right name but an
        // unrelated class is not found either.
        const auto find = [&](auto*& control, const char* name) {
            control =
                window.findChild<std::remove_reference_t<decltype(control)>>(QLatin1String(name));
            // On failure the macro returns from this lambda only, so the remaining controls are
            // still looked up.
            QVERIFY2(control != nullptr, name);
        };
        find(Panel1, "Panel1");
        find(edtPrefix, "edtPrefix");
        find(edtPhone, "edtPhone");
        find(LImage2, "LImage2");
        find(Label5, "Label5");
        find(lblPhone, "lblPhone");
        find(lblOpsos, "lblOpsos");
        find(lblDate, "lblDate");
        find(lblRegion, "lblRegion");
        find(lblLink1, "lblLink1");
        find(lblLink2, "lblLink2");
        find(img1, "img1");
        find(img2, "img2");
        find(lblVersion, "lblVersion");
        find(Label7, "Label7");
        find(lblSite, "lblSite");
        find(LImage1, "LImage1");
        find(lblReklama, "lblReklama");
        find(Timer1, "Timer1");
    }

    QFrame* Panel1;
    QLineEdit* edtPrefix;
    QLineEdit* edtPhone;
    ListImage* LImage2;
    QLabel* Label5;
    QLabel* lblPhone;
    QLabel* lblOpsos;
    QLabel* lblDate;
    QLabel* lblRegion;
    LinkLabel* lblLink1;
    LinkLabel* lblLink2;
    QLabel* img1;
    QLabel* img2;
    QLabel* lblVersion;
    QLabel* Label7;
    LinkLabel* lblSite;
    ListImage* LImage1;
    LinkLabel* lblReklama;
    QTimer* Timer1;
};
