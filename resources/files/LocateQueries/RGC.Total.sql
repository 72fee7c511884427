-- What the customer has already paid on one document (empty when nothing).
SELECT SUM(D.MONTANT) AS TOTAL
FROM DETAILS_C D
JOIN REGLEMENT_C R ON (R.CODE=D.CODE)
WHERE (D.DOCUMENT=:TDOCUMENT) AND (D.NUMERO=:NUMERODOC) AND (R.TIERS=:TX)
