#pragma once

// The entries of the option and rights words, by name.
// The folder stores the option and rights words as numbers; the code reads their entries by
// these names only, so that a reader sees which option or right a rule depends on.

// Entries of OptTypeGest (the general options).
namespace Gest
{
enum : int {
    NumericProductCodes = 1,           // "Affecter des codes numériques pour les produits"
    VatEditable = 2,                   // users may change the VAT on documents
    ShowUpdateCommand = 3,             // the home screen's "&Mettre à jour ..." for the administrator
    KitTotalOnNote = 4,                // a kit shows its global quantity on delivery notes
    NewLineOnDesignation = 5,          // a new line starts on the designation, not the reference
    OrderRefIsNumber = 6,              // the order's reference is its internal number
    AutomaticProductionCost = 7,       // production orders compute their cost
    HideVersion = 8,                   // the program's version is not shown
    PricesFromOrderOnNote = 9,         // a note delivering an order takes the order's prices
    DuplicateLineDialog = 11,          // the "modify or add" question of a product typed again
    OrderDateDiffersFromQuote = 12,    // a converted quote's order takes its own date
    LastSalePriceOnNote = 13,          // the last sale price shown on delivery notes
    WarnForecastOverCreditLimit = 14,  // warn when the forecast balance passes the credit limit
    NoMiscCustomerOnNewNote = 15,      // a new note does not take the miscellaneous customer
    LotOnPurchaseInvoice = 17,         // users choose the lot on purchase invoices
    CreatorOnlyEdits = 18,             // a document is changed by the user who made it only
    InvoiceDateNotFromNote = 19,       // an invoice made from notes takes its own date
    InventoryThirdTeamOnly = 20,       // stock counts by the third team only
    ProductDiscountIsAmount = 21,      // the product card's discount is an amount
    ForbidBelowMinimumPrice = 22,      // no sale below the product's minimum price
    UsersEditLabels = 23,              // users may change the products' labels on documents
    LotOnCustomerOrder = 24,           // users choose the lot on customer orders
    RequiredFieldsOnOrders = 25,       // the third parties' required fields apply to orders,
    RequiredFieldsOnNotes = 26,        // to delivery notes,
    RequiredFieldsOnInvoices = 27,     // to invoices,
    RequiredFieldsOnNewCustomers = 28, // to every customer inserted or changed
    BisTerNumbering = 29,              // "bis" and "ter" numbers on invoices
};
}

// Entries of OptLot (the lot fields in use).
namespace LotField
{
enum : int {
    Extension = 0,
    ManufactureDate = 1,
    ExpiryDate = 2,
    Colour = 3,
    Size = 4,
    HideReceivedLots = 9, // a lot that was received once is no longer offered on receipts
};
}

// Entries of OptModules (the optional modules).
namespace Module
{
enum : int {
    Production = 1,
    Treasury = 2,
    Packaging = 3,
    ImportFiles = 4,
    DocumentPrefixes = 5,
    DepotsAndRounds = 6,
    MultiUnits = 8,
    Lots = 9,
    Supplies = 11,
    ParentCompanies = 12,
};
}

// Entries of OptDefaultValues (what documents show by default).
namespace DefaultShown
{
enum : int {
    LastPurchasePriceAsNew = 0,    // the last purchase price proposed on purchase documents
    CustomerActivityOnInvoice = 1, // the customer's activity on invoices
    CustomerDebtOnTicket = 2,      // the customer's debt on the till ticket
    KitDetailOnNote = 3,           // the multiplied kit's detail on delivery notes
};
}

// Rights as the users catalogue numbers them (RightBit, HasRight).
namespace Rights
{
enum : int {
    NoBlockingThirdParties = 101, // may not tick "Tiers bloqué"
    QuickPrices = 103,            // quick price entry
    QuickPricesWithoutMode = 104, // quick price entry without the price mode
    ThirdPartyTariffs = 105,      // the third parties' tariffs
    InitialStock = 107,           // the opening stock from the product card
    NoLineComposition = 109,      // no "Nomenclature" page on document lines
    InventorySecondTeam = 111,    // the stock count is bound to the second team
    DocumentTariff = 112,         // the document's tariff may be changed
    CustomReports = 114,          // templates, queries and views of custom reports
    HideCosts = 115,              // costs and cost prices hidden
    NoDirectLines = 122,          // products typed straight into a note are refused
    ReadOnlyContacts = 124,       // the partners' contacts are read-only
    OpeningBalances = 125,        // the partners' opening balances
    LockedCarryOver = 126,        // the cash desks' carried-over amount is read-only
    NoIssueDetail = 127,          // no retail issue on delivery notes
    NoCompressedCopy = 128,       // may not make a compressed copy
    TillDiscountsAndPrices = 129, // discounts and prices at the till
    LockPaidTickets = 130,        // a ticket sent to payment or printing is locked
    LastTicketLineOnly = 131,     // only the ticket's last line may be changed
    NewFiscalYear = 201,          // the company's information and a new fiscal year
    IdentifyCompany = 202,        // "Identifiez votre entreprise"
    ZeroPriceAtTill = 203,        // a price may be typed on a line priced 0 at the till
    HideCustomerBalances = 204,
    HideSupplierBalances = 205,
    ImportFiles = 206,    // import files and their lines
    ImportCustoms = 207,  // their customs
    ImportExpenses = 208, // their expenses
    ImportRates = 209,    // their rates
    ChargeInvoices = 210, // charge invoices
    ThirdParties = 301,   // the customers' window
    Products = 309,
    PriceCategories = 322,
    Production = 503,
    TillRoom = 523, // the till's "Salle"
    Compensation = 701,
    ProductFormulas = 702,    // the product card's "Nomenclatures"
    NoConsumptionEdits = 703, // production consumptions may not be changed
    HidePriceModes = 704,     // price mode, value and discounts hidden on "Prix de vente"
    HidePackagingQuantities = 705,
    NoPasswordChange = 706,
    HideReceiptInvoiceBox = 708, // no "BL - Facture" on goods receipts
    PackagingCredits = 710,
};
}
