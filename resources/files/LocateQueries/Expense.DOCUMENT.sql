-- The expenses that belong to one document (NATURE 1: an import file, 2: a goods receipt).
SELECT D.*
FROM DEPENSES D
WHERE (D.DOCUMENT=:DOCUMENT)
!NATURE AND (D.NATURE=:NATURE)!NATURE
ORDER BY D.OPDATE, D.NL
