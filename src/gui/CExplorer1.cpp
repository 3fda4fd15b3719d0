#include "CExplorer1.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

CExplorer1::CExplorer1(QWebEngineProfile *profile, QWidget *parent) : QWebEngineView(parent)
{
    // The page is a child of the view and so goes before the profile's owner.
    setPage(new QWebEnginePage(profile, this));
}

void CExplorer1::Navigate(const QString &address)
{
    load(QUrl::fromUserInput(address));
}

QWebEngineView *CExplorer1::createWindow(QWebEnginePage::WebWindowType)
{
    return this;
}
