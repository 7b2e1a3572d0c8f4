/*
 * Defines the interface's constructor, which hands `parent` to QObject, and its defaulted
 * destructor.
 */
#include "TaviKit/AI/TaviAIModelCatalogStoreInterface.h"

TaviAIModelCatalogStoreInterface::TaviAIModelCatalogStoreInterface(QObject *parent) : QObject(parent) {}

TaviAIModelCatalogStoreInterface::~TaviAIModelCatalogStoreInterface() = default;
