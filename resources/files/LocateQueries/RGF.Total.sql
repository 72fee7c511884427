-- What has already been paid to the supplier on one document (empty when nothing).
SELECT SUM(D.MONTANT) AS TOTAL
FROM DETAILS_F D
JOIN REGLEMENT_F R ON (R.CODE=D.REGLEMENT)
WHERE (D.DOCUMENT=:TDOCUMENT) AND (D.NUMERO=:NUMERODOC) AND (R.TIERS=:TX)
