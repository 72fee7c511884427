-- Sales document lists: the note and invoice lists show the newest documents first and read a
-- screen at a time; walking this index gives their first screen without sorting the year.

CREATE DESCENDING INDEX BL_NUMERO_DESC ON BL (NUMERO, OPDATE);
