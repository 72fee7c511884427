-- Sales document lists: the note and invoice lists show the newest documents first and read a
-- screen at a time; walking this index gives their first screen without sorting the year.

CREATE DESCENDING INDEX BL_NUMERO_DESC ON BL (NUMERO, OPDATE);

-- The invoice lists find their kinds of document here: with the numbers index alone they would
-- read the year's notes and tickets, numbered above the invoices, before the first invoice.
CREATE DESCENDING INDEX BL_DETAIL_NUMERO_DESC ON BL (DETAIL, NUMERO, OPDATE);

-- Ordered by their date (a click on the date's title), the document lists read their last
-- screen from these indexes as they read it from the numbers' in the order of the numbers.
CREATE DESCENDING INDEX BL_OPDATE_DESC ON BL (OPDATE, NUMERO);
